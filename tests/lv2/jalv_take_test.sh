#!/usr/bin/env bash
# A Miravent take recorded and saved by jalv itself, then restored by a fresh jalv that plays it.
# jalv's console has no save command, so the GTK jalv runs under an X server of the test's own (Xvfb)
# and xdotool works it as a user would: Record pressed and released from the keyboard while a sine from
# JACK's example client feeds X In and Y In, then File > Save (Ctrl+S) into a state folder. A second jalv
# loads that folder with -l, plays the take (captured from its X Out with jack_rec) and saves it again:
# the take's bytes must be the same in both folders.
# Usage: jalv_take_test.sh BUILD_DIR (of a build without sanitizers: GTK does not start with them)
set -euo pipefail
build=$(cd "$1" && pwd)
uri=https://morvane.example/lv2/miravent
export LV2_PATH=$build/lv2
for tool in Xvfb xdotool jalv.gtk3 jackd jack_simple_client jack_rec sox; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/lv2take.XXXXXX")
server="se-lv2-take-$$"
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
# GTK without a session bus or accessibility service, as on a CI machine.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
pids=()
xvfb_pid= jackd_pid=
# Ends a process of the test's own: politely, then for good (a GTK jalv with a dialog open stays).
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 20); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  return 0
}
cleanup() {
  set +e
  [ -n "${KEEP_JALV_OUTPUT:-}" ] && cp -r "$work"/. "$KEEP_JALV_OUTPUT"/ 2>/dev/null
  for pid in "${pids[@]}"; do stop "$pid"; done
  stop "$jackd_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.out; do [ -f "$log" ] && { echo "--- $log" >&2; grep -v dconf "$log" | tail -20 >&2; }; done
  exit 1
}
# Waits up to about 20 seconds (GTK starts slowly on a loaded machine) for a command to succeed.
wait_for() {
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# An X server on a free display, told by Xvfb itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# No real-time scheduling: CI machines and containers seldom grant it.
jackd -r -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
wait_for jack_lsp -s "$server" || fail "jackd did not start: $(cat "$work/jackd.log")"

# Starts the GTK jalv as client NAME (its generic UI: the plug-in has no UI of its own) with the options
# given, in the work folder, where its save dialog opens; sets `window` to its window.
start_jalv() {
  local name=$1; shift
  (cd "$work" && exec jalv.gtk3 --jack-name "$name" "$@" "$uri") >"$work/$name.out" 2>&1 &
  pids+=($!)
  wait_for jack_lsp "$name:x_out" || fail "jalv $name has no JACK ports"
  wait_for xdotool search --onlyvisible --name '^Miravent$' || fail "jalv $name shows no window"
  window=$(xdotool search --onlyvisible --name '^Miravent$' | tail -n1)
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$window" 4 40
}

# File > Save into the work folder's FOLDER: the dialog opens there, the name is typed plainly.
save_state() {
  local folder=$1
  xdotool key ctrl+s
  wait_for xdotool search --onlyvisible --name '^Save State$' || fail "jalv shows no save dialog"
  sleep 0.3
  xdotool type --delay 20 "$folder"
  sleep 0.3
  xdotool key Return
  wait_for test -s "$work/$folder/state.ttl" || fail "jalv saved no state into $folder"
}

# The take in a saved state folder, as its base64 text (which Turtle may break over lines).
take_of() {
  tr -d '\n' <"$work/$1/state.ttl" |
    sed -n 's/.*miravent#data> "*\([A-Za-z0-9+\/=]*\)"*^^xsd:base64Binary.*/\1/p'
}

# Recording: Loop on so that the restored take keeps playing; a sine on both inputs.
start_jalv recorder -c loop=1
jack_simple_client feed >"$work/feed.out" 2>&1 &
pids+=($!)
wait_for jack_lsp feed:output2 || fail "the sine client did not start"
jack_connect feed:output1 recorder:x_in
jack_connect feed:output2 recorder:y_in
# Record is the first control of the window and has the focus: space presses and releases it.
xdotool key space
sleep 0.3
xdotool key space  # released: recording starts
sleep 1
xdotool key space
sleep 0.3
xdotool key space  # released: recording stops
sleep 0.2
save_state recorded
recorded=$(take_of recorded)
bytes=$(printf '%s' "$recorded" | base64 -d | wc -c)
# About a second of moving inputs is far more than the 8-byte header and a point or two.
[ "$bytes" -gt 200 ] || fail "jalv saved a take of $bytes bytes: $(cat "$work/recorded/state.ttl")"
echo "jalv recorded and saved a take of $bytes bytes"
stop "${pids[1]}"
stop "${pids[0]}"
pids=()

# A fresh jalv restores the folder, plays the take with nothing on its inputs, and saves it again.
start_jalv player -l "$work/recorded"
grep -q "restoring $bytes bytes of recorded data" "$work/player.out" ||
  fail "jalv did not restore the take"
jack_rec -f "$work/played.wav" -d 1 player:x_out >"$work/rec.out" 2>&1 || fail "jack_rec failed"
lowest=$(sox "$work/played.wav" -n stat 2>&1 | sed -n 's/^Minimum amplitude: *//p')
highest=$(sox "$work/played.wav" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
awk -v low="$lowest" -v high="$highest" 'BEGIN { exit !(low < -0.1 && high > 0.1) }' ||
  fail "the restored take does not play: X Out from $lowest to $highest"
echo "the restored take plays: X Out from $lowest to $highest"
save_state resaved
[ "$(take_of resaved)" = "$recorded" ] || fail "the take saved again differs from the one restored"
echo "jalv saved the restored take again, byte for byte"
