#!/usr/bin/env bash
# Ardour, headless (ardour7-lua, the package's Lua session tool), against a JACK dummy server the test
# starts: Sorbelin loads onto a track, On/Off is switched on, and the session saved and loaded again
# keeps both. Ardour 7 loads no plug-in with CV ports, so Korvelle and Miravent must be reported as not
# loaded (docs/lv2.md); the day they load, this test says so.
# Usage: ardour_test.sh BUILD_DIR (of a build without sanitizers)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/script_support.sh
source "$here/script_support.sh"
export LV2_PATH=$build/lv2
for tool in ardour7-lua jackd jack_lsp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done
make_work_folder lv2ardour
# Ardour's JACK backend opens the default server; its settings go to the test's own folder.
unset JACK_DEFAULT_SERVER
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1 HOME=$work XDG_CONFIG_HOME=$work/config
export SE_ARDOUR_SESSION=$work/session
jackd_pid=
cleanup() {
  local status=$?
  set +e
  stop "$jackd_pid" jackd || status=1
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/ardour.out" ] && grep -v "no known data type" "$work/ardour.out" | tail -20 >&2; exit 1; }

timeout 5 jack_lsp >/dev/null 2>&1 && fail "a default JACK server runs already; Ardour would use it instead of the test's"
# The jackd of a run killed just before stays registered as the default server until it is reaped
# (a new one says "server already active", or starts beside it and fails Ardour): the test waits for
# that, up to 10 seconds, before it starts its own.
ended_jackd_left() { pgrep -r Z -x jackd >/dev/null; }
for _ in $(seq 100); do ended_jackd_left || break; sleep 0.1; done
ended_jackd_left && fail "a jackd that has ended is not reaped after 10 seconds"
jackd -r -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
wait_for 10 jack_lsp || fail "jackd did not answer within 10 seconds: $(cat "$work/jackd.log")"
# The server that answered must be this test's (another one may have started meanwhile).
sleep 0.2
running "$jackd_pid" || fail "jackd ended: $(cat "$work/jackd.log")"

timeout 90 ardour7-lua "$here/ardour_session.lua" >"$work/ardour.out" 2>&1 ||
  fail "ardour7-lua failed (status $?; 124: not done within 90 seconds)"
out=$work/ardour.out
grep -q "^restored Sorbelin on_off 1" "$out" || fail "Ardour did not restore Sorbelin with On/Off on"
grep -q "korvelle not loaded" "$out" || fail "Ardour now loads Korvelle: update docs/lv2.md and this test"
grep -q "miravent not loaded" "$out" || fail "Ardour now loads Miravent: update docs/lv2.md and this test"
echo "Ardour saved and loaded a session with Sorbelin, On/Off on; Korvelle and Miravent (CV ports) not loaded"
