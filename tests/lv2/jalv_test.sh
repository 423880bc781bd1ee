#!/usr/bin/env bash
# jalv, headless, against a JACK server this test starts with the dummy driver: each plug-in loads and
# runs; a Korvelle session restored with jalv -l gives its controls; a Miravent take recorded in the lilv
# test host and saved as a state folder is restored by jalv
# from the session folder (jalv's console has no save command, so the folder is the test host's).
# Usage: jalv_test.sh BUILD_DIR STATE_TOOL [SANITIZED]
set -euo pipefail
build=$(cd "$1" && pwd)
state_tool=$2
sanitized=${3:-OFF}
# shellcheck source=SCRIPTDIR/script_support.sh
source "$(dirname "$0")/script_support.sh"
enter_private_shm "$0" "$@"
export LV2_PATH=$build/lv2
make_work_folder lv2jalv
server="se-lv2-test-$$"
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd_pid=
cleanup() {
  local status=$?
  set +e
  [ -n "${KEEP_JALV_OUTPUT:-}" ] && cp "$work"/*.out "$KEEP_JALV_OUTPUT"/ 2>/dev/null
  stop_jackd "$jackd_pid" || status=1
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/jackd.log" ] && cat "$work/jackd.log" >&2; exit 1; }

client_env=()
if [ "$sanitized" = ON ]; then
  client_env=(env "LD_PRELOAD=$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
              ASAN_OPTIONS=detect_leaks=0)
fi

start_jack_dummy_server "$work/jackd.log"

# Runs jalv on URI with the commands given on stdin for about a second, then quits.
run_jalv() {
  local name=$1; shift
  { sleep 1; printf '%s\n' "$@"; sleep 0.5; } |
    timeout 20 "${client_env[@]}" jalv -n "$name" "${jalv_args[@]}" >"$work/$name.out" 2>&1 || true
}

for uri in https://quorvanta.example/lv2/korvelle https://morvane.example/lv2/miravent https://morvane.example/lv2/sorbelin; do
  name=$(basename "$uri")
  jalv_args=("$uri")
  run_jalv "$name" controls
  grep -qi "error" "$work/$name.out" && fail "jalv $name: $(cat "$work/$name.out")"
  grep -q "Block length: 256 frames" "$work/$name.out" || fail "jalv did not run $name: $(cat "$work/$name.out")"
  echo "jalv ran $name"
done

# A Korvelle session: Invert on, a shape in the state. jalv restores it before it runs the plug-in.
timeout 30 "$state_tool" korvelle-session "$work/korvelle-state" ||
  fail "cannot make the Korvelle session (or not within 30 seconds)"
jalv_args=(-l "$work/korvelle-state" https://quorvanta.example/lv2/korvelle)
run_jalv korvelle-restored controls
grep -q "invert = 1" "$work/korvelle-restored.out" || fail "jalv did not restore Invert: $(cat "$work/korvelle-restored.out")"
echo "jalv restored the Korvelle session"

# A Miravent take: recorded and saved by the test host, restored by jalv.
take=$(timeout 30 "$state_tool" miravent-session "$work/miravent-state" | sed -n 's/^take bytes: //p') ||
  fail "cannot make the Miravent session (or not within 30 seconds)"
[ -n "$take" ] && [ "$take" -gt 8 ] || fail "the test host recorded no take"
jalv_args=(-l "$work/miravent-state" https://morvane.example/lv2/miravent)
run_jalv miravent-restored controls
grep -qi "error" "$work/miravent-restored.out" && fail "jalv: $(cat "$work/miravent-restored.out")"
grep -q "restoring $take bytes of recorded data" "$work/miravent-restored.out" ||
  fail "jalv did not restore the take: $(cat "$work/miravent-restored.out")"
echo "jalv restored the Miravent session"

# The jalv commands of README.md and docs/lv2.md as written, with the console lines they name.
run_documented() {
  local name=$1 lines=$2; shift 2
  { sleep 1; printf '%b\n' "$lines"; sleep 0.5; } | timeout 20 "${client_env[@]}" jalv "$@" >"$work/$name.out" 2>&1 || true
  grep -qi "error\|unknown" "$work/$name.out" && fail "jalv $*: $(cat "$work/$name.out")"
  grep -q "Block length: 256 frames" "$work/$name.out" || fail "jalv did not run $*: $(cat "$work/$name.out")"
}
run_documented korvelle-presets "presets\npreset https://quorvanta.example/lv2/korvelle#preset_swell" \
  -c invert=0 https://quorvanta.example/lv2/korvelle
grep -q "#preset_swell (Swell)" "$work/korvelle-presets.out" ||
  fail "jalv's presets command did not list Swell: $(cat "$work/korvelle-presets.out")"
run_documented miravent-buttons "record = 1\nrecord = 0\nplay = 1\nplay = 0" https://morvane.example/lv2/miravent
echo "the documented jalv commands run"

# A fresh Korvelle in jalv's console, started as the README starts it, with no preset chosen and no UI: a
# MIDI note into Korvelle:control gives an envelope, since the plug-in's default state is the ADSR shape.
# Its console reads a FIFO the script holds open, so that it runs until the script lets it go. The jalv
# before it has gone from JACK first, so that this one gets the name Korvelle.
wait_for 10 bash -c '! jack_lsp | grep -q "^Korvelle:"' || fail "the jalv before did not leave JACK within 10 seconds"
mkfifo "$work/fresh.in"
timeout 60 "${client_env[@]}" jalv https://quorvanta.example/lv2/korvelle <"$work/fresh.in" \
  >"$work/fresh.out" 2>&1 &
fresh_pid=$!
exec 7>"$work/fresh.in"
timeout 60 jack_midiseq notes 24000 0 60 12000 >"$work/notes.out" 2>&1 &
notes_pid=$!
wait_for 30 jack_lsp Korvelle:envelope_out || fail "jalv did not start Korvelle within 30 seconds: $(cat "$work/fresh.out")"
wait_for 30 jack_lsp notes:out || fail "jack_midiseq did not start within 30 seconds: $(cat "$work/notes.out")"
# jack_lsp answers before every port of a client is there (a slow, sanitized jalv registers them one by
# one), so the connection itself is tried until it is made. The bounds leave room for a busy machine.
wait_for 30 jack_connect notes:out Korvelle:control ||
  fail "cannot connect the notes to Korvelle:control within 30 seconds: $(jack_lsp 2>&1)"
timeout 15 jack_rec -f "$work/fresh.wav" -d 1 Korvelle:envelope_out >"$work/fresh-rec.out" 2>&1 ||
  fail "jack_rec failed (status $?; 124: not done within 15 seconds)"
highest=$(sox "$work/fresh.wav" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
awk -v high="$highest" 'BEGIN { exit !(high > 0.5) }' ||
  fail "a fresh Korvelle gave no envelope on a note: its output reached $highest"
echo "a fresh Korvelle in jalv's console plays an envelope on a note (up to $highest)"
exec 7>&-
stop "$notes_pid" jack_midiseq || exit 1
stop "$fresh_pid" "the fresh jalv" || exit 1
