#!/usr/bin/env bash
# Korvelle's editor in Qtractor (0.9, Qt), as a musician opens it: a session with Korvelle on a MIDI
# track (qtractor_session.sh), a double click on the plug-in in the track's list, and Qtractor embeds the
# X11 UI in a window of its own (it reads the size of the UI's window when it is made). Without a window
# manager, under twm, and at GDK_SCALE=2 (Qtractor gives no scale factor of its own): the editor's window
# must be the whole panel and its button strip, show the panel pixel for pixel as modhost paints the
# same shape (each pixel a 2 x 2 block at 2x), and follow when Qtractor's window is made larger.
# Usage: qtractor_editor_test.sh BUILD_DIR STAND_IN_LIBRARY MODHOST KORVELLE_MODULE
set -euo pipefail
build=$(cd "$1" && pwd)
stand_in=$2 modhost=$3 module=$4
here=$(cd "$(dirname "$0")" && pwd)
export LV2_PATH=$build/lv2
if ! command -v qtractor >/dev/null; then
  echo "SKIP: qtractor is not installed (scripts/deps.sh installs it)"
  exit 77
fi
for tool in Xvfb jackd jack_lsp setpriv twm xdotool xwininfo import compare convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done
[ -f "$stand_in" ] || { echo "FAIL: no sequencer stand-in at $stand_in" >&2; exit 1; }

# shellcheck source=SCRIPTDIR/script_support.sh
source "$here/script_support.sh"
enter_private_shm "$0" "$@"
make_work_folder lv2qteditor
qtractor_home
xvfb_pid="" jackd_pid="" qtractor_pid="" twm_pid=""
cleanup() {
  local status=$?
  set +e
  [ -n "${KEEP_QTRACTOR_OUTPUT:-}" ] && cp -r "$work"/. "$KEEP_QTRACTOR_OUTPUT"/ 2>/dev/null
  stop "$qtractor_pid" Qtractor || status=1
  stop "$twm_pid" twm || status=1
  stop_jackd "$jackd_pid" || status=1
  stop "$xvfb_pid" Xvfb || status=1
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# The pictures the editor must show: the session's shape painted by modhost at 1x.
shape='pin nodes=(0.00000,0.00000)(0.10000,10.00000)(2.10000,6.00000)(5.10000,0.00000)(6.10000,0.00000)(7.10000,0.00000)(8.10000,0.00000)(9.10000,0.00000)(10.10000,0.00000)
pin Sustain Seg=1
pin End Seg=2'
for size in 400x200 600x300; do
  printf '%s\npaint %s\n' "$shape" "$work/$size.png" >"$work/script.txt"
  "$modhost" gui "$module" --size "$size" --script "$work/script.txt" >"$work/modhost.out" 2>&1 ||
    fail "modhost did not paint the $size picture"
done

remove_stale_x_locks
start "$work/xvfb.out" Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$work/display"
xvfb_pid=$started
wait_for 10 test -s "$work/display" || fail "Xvfb did not start within 10 seconds"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
start_jack_dummy_server "$work/jackd.log"
# Every font twm opens is the server's built-in one (no fonts are installed), or twm ends at once.
printf '%s\n' RandomPlacement NoIconManagers 'TitleFont "fixed"' 'ResizeFont "fixed"' 'MenuFont "fixed"' \
  'IconFont "fixed"' 'IconManagerFont "fixed"' >"$work/twmrc"
cat >"$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf" <<EOF
[AutoSave]
Enabled=false

[Options]
Logging\\MessagesLog=true
Logging\\MessagesLogPath=$work/qtractor.log
Display\\StdoutCapture=false

[Plugins]
OpenEditor=true
EOF
mkdir -p "$work/session"
"$here/qtractor_session.sh" "$work/session/session.qtr" korvelle

# The X window named NAME (its id), or nothing.
window_named() { xwininfo -root -tree | sed -n "s/^ *\(0x[0-9a-f]*\) \"$1\".*/\1/p" | head -n1; }
# WIDTHxHEIGHT of window ID as xwininfo reads it.
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# True when window ID shows PNG, every pixel a SCALE x SCALE block, in its top rows (the panel over the
# UI's button strip), pixel for pixel.
shows() {
  local size
  convert "$2" -filter point -resize "$(($3 * 100))%" "$work/expected.png" || return 1
  size=$(identify -format '%wx%h' "$work/expected.png")
  import -window "$1" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "$size+0+0" +repage "$work/panel.png" || return 1
  [ "$(compare -metric AE "$work/expected.png" "$work/panel.png" null: 2>&1)" = 0 ]
}
export -f size_of shows
export work

for run in "none 1" "twm 1" "none 2"; do
  read -r manager scale <<<"$run"
  if [ "$manager" = twm ]; then
    start "$work/twm.out" twm -f "$work/twmrc"
    twm_pid=$started
  fi
  start "$work/qtractor.out" env LD_PRELOAD="$stand_in" GDK_SCALE="$scale" qtractor "$work/session/session.qtr"
  qtractor_pid=$started
  wait_for 30 grep -q "Open session: " "$work/qtractor.log" || fail "Qtractor did not open the session ($run)"
  main=
  for _ in $(seq 50); do
    main=$(xdotool search --name "session.qtr" | head -n1) && [ -n "$main" ] && break
    sleep 0.1
  done
  [ -n "$main" ] || fail "no Qtractor window ($run)"
  # The plug-in list in the track's row, where Qtractor 0.9 lays it out on a fresh configuration; a
  # double click opens the plug-in's editor. Tried again while Qtractor settles its layout.
  editor=
  for _ in $(seq 10); do
    xdotool mousemove --window "$main" 180 178 click --repeat 2 --delay 80 1
    for _ in $(seq 20); do
      editor=$(window_named "Korvelle editor")
      [ -n "$editor" ] && break 2
      sleep 0.1
    done
  done
  if [ -z "$editor" ]; then
    import -window root "$work/root.png" 2>/dev/null || true
    fail "Qtractor opened no Korvelle editor ($run); a Qtractor other than 0.9.31 may lay the plug-in list" \
      "out elsewhere: KEEP_QTRACTOR_OUTPUT=FOLDER keeps the screen as root.png"
  fi
  [ "$manager" = none ] || running "$twm_pid" || fail "twm ended"
  what="$manager, ${scale}x"
  wait_for 10 bash -c "[ \"\$(size_of $editor)\" = $((400 * scale))x$((218 * scale)) ]" ||
    fail "the editor opened at $(size_of "$editor"), not $((400 * scale))x$((218 * scale)) ($what)"
  wait_for 10 bash -c "shows $editor $work/400x200.png $scale" ||
    fail "the editor does not show the shape as modhost paints it ($what; KEEP_QTRACTOR_OUTPUT keeps shot.png)"
  # Qtractor's window around the UI, made larger: the panel gets the new size.
  top=$(xwininfo -id "$editor" -children | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  xdotool windowsize "$top" $((600 * scale)) $((318 * scale))
  wait_for 10 bash -c "[ \"\$(size_of $editor)\" = $((600 * scale))x$((318 * scale)) ]" ||
    fail "the editor is $(size_of "$editor") in a $((600 * scale))x$((318 * scale)) Qtractor window ($what)"
  wait_for 10 bash -c "shows $editor $work/600x300.png $scale" || fail "the panel did not follow Qtractor's window ($what)"
  echo "Qtractor ($what) opened the editor at $((400 * scale))x$((218 * scale)) showing modhost's picture," \
    "and it followed a resize"
  stop "$qtractor_pid" Qtractor || fail "Qtractor did not end"
  qtractor_pid=
  stop "$twm_pid" twm || fail "twm did not end"
  twm_pid=
  rm -f "$work/qtractor.log"
done
