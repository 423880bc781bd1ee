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
# shellcheck source=SCRIPTDIR/script_support.sh
source "$(dirname "$0")/script_support.sh"
enter_private_shm "$0" "$@"
uri=https://morvane.example/lv2/miravent
export LV2_PATH=$build/lv2
for tool in Xvfb xdotool jalv.gtk3 jackd jack_simple_client jack_rec sox; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done

make_work_folder lv2take
server="se-lv2-take-$$"
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
# GTK without a session bus or accessibility service, as on a CI machine, and with a home in the work
# folder: its file chooser records every folder saved in recently-used.xbel there, not in the user's.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
pids=()
xvfb_pid="" jackd_pid=""
# Processes of the test's own are ended politely, then for good (a GTK jalv with a dialog open stays).
cleanup() {
  local status=$?
  set +e
  [ -n "${KEEP_JALV_OUTPUT:-}" ] && cp -r "$work"/. "$KEEP_JALV_OUTPUT"/ 2>/dev/null
  for pid in "${pids[@]}"; do stop "$pid" "a client" || status=1; done
  stop_jackd "$jackd_pid" || status=1
  stop "$xvfb_pid" Xvfb || status=1
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.out; do [ -f "$log" ] && { echo "--- $log" >&2; grep -v dconf "$log" | tail -20 >&2; }; done
  exit 1
}
# GTK starts slowly on a loaded machine: windows and dialogs get this long to show.
ui_seconds=20

# An X server on a free display, told by Xvfb itself. A display whose server was killed (a run ended by
# a ctest timeout) is made free first.
remove_stale_x_locks
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start within 10 seconds: $(cat "$work/xvfb.log")"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# Its log among the .out files, which fail prints.
start_jack_dummy_server "$work/jackd.out"

# Starts the GTK jalv as client NAME (its generic UI: the plug-in has no UI of its own) with the options
# given, in the work folder, where its save dialog opens; sets `window` to its window.
start_jalv() {
  local name=$1; shift
  (cd "$work" && exec jalv.gtk3 --jack-name "$name" "$@" "$uri") >"$work/$name.out" 2>&1 &
  pids+=($!)
  wait_for "$ui_seconds" jack_lsp "$name:x_out" || fail "jalv $name has no JACK ports after $ui_seconds seconds"
  wait_for "$ui_seconds" xdotool search --onlyvisible --name '^Miravent$' ||
    fail "jalv $name shows no window after $ui_seconds seconds"
  window=$(timeout 5 xdotool search --onlyvisible --name '^Miravent$' | tail -n1)
  # Without a window manager the keyboard follows the pointer.
  timeout 5 xdotool mousemove --window "$window" 4 40
}

# File > Save into the work folder's FOLDER: the dialog opens there, the name is typed plainly.
save_state() {
  local folder=$1
  timeout 5 xdotool key ctrl+s
  wait_for "$ui_seconds" xdotool search --onlyvisible --name '^Save State$' ||
    fail "jalv shows no save dialog after $ui_seconds seconds"
  sleep 0.3
  timeout 5 xdotool type --delay 20 "$folder"
  sleep 0.3
  timeout 5 xdotool key Return
  wait_for "$ui_seconds" test -s "$work/$folder/state.ttl" ||
    fail "jalv saved no state into $folder within $ui_seconds seconds"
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
wait_for 10 jack_lsp feed:output2 || fail "the sine client did not start within 10 seconds"
timeout 5 jack_connect feed:output1 recorder:x_in || fail "cannot connect the sine to X In"
timeout 5 jack_connect feed:output2 recorder:y_in || fail "cannot connect the sine to Y In"
# Record is the first control of the window and has the focus: space presses and releases it.
press_space() { timeout 5 xdotool key space || fail "xdotool cannot press space"; }
press_space
sleep 0.3
press_space  # released: recording starts
sleep 1
press_space
sleep 0.3
press_space  # released: recording stops
sleep 0.2
save_state recorded
recorded=$(take_of recorded)
bytes=$(printf '%s' "$recorded" | base64 -d | wc -c)
# About a second of moving inputs is far more than the 8-byte header and a point or two.
[ "$bytes" -gt 200 ] || fail "jalv saved a take of $bytes bytes: $(cat "$work/recorded/state.ttl")"
echo "jalv recorded and saved a take of $bytes bytes"
stop "${pids[1]}" "the sine client" || exit 1
stop "${pids[0]}" "the recording jalv" || exit 1
pids=()

# A fresh jalv restores the folder, plays the take with nothing on its inputs, and saves it again.
start_jalv player -l "$work/recorded"
grep -q "restoring $bytes bytes of recorded data" "$work/player.out" ||
  fail "jalv did not restore the take"
timeout 15 jack_rec -f "$work/played.wav" -d 1 player:x_out >"$work/rec.out" 2>&1 ||
  fail "jack_rec failed (status $?; 124: not done within 15 seconds)"
lowest=$(sox "$work/played.wav" -n stat 2>&1 | sed -n 's/^Minimum amplitude: *//p')
highest=$(sox "$work/played.wav" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
awk -v low="$lowest" -v high="$highest" 'BEGIN { exit !(low < -0.1 && high > 0.1) }' ||
  fail "the restored take does not play: X Out from $lowest to $highest"
echo "the restored take plays: X Out from $lowest to $highest"
save_state resaved
[ "$(take_of resaved)" = "$recorded" ] || fail "the take saved again differs from the one restored"
echo "jalv saved the restored take again, byte for byte"
