#!/usr/bin/env bash
# Ardour, headless (ardour7-lua, the package's Lua session tool), against a JACK dummy server the test
# starts: Sorbelin loads onto a track, On/Off is switched on, and the session saved and loaded again
# keeps both. Ardour 7 loads no plug-in with CV ports, so Korvelle and Miravent must be reported as not
# loaded (docs/lv2.md); the day they load, this test says so.
# Usage: ardour_test.sh BUILD_DIR (of a build without sanitizers)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export LV2_PATH=$build/lv2
for tool in ardour7-lua jackd jack_lsp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/lv2ardour.XXXXXX")
# Ardour's JACK backend opens the default server; its settings go to the test's own folder.
unset JACK_DEFAULT_SERVER
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1 HOME=$work XDG_CONFIG_HOME=$work/config
export SE_ARDOUR_SESSION=$work/session
jackd_pid=
cleanup() {
  set +e
  [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/ardour.out" ] && grep -v "no known data type" "$work/ardour.out" | tail -20 >&2; exit 1; }

jack_lsp >/dev/null 2>&1 && fail "a default JACK server runs already; Ardour would use it instead of the test's"
jackd -r -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || fail "jackd did not start: $(cat "$work/jackd.log")"

timeout 90 ardour7-lua "$here/ardour_session.lua" >"$work/ardour.out" 2>&1 || fail "ardour7-lua failed"
out=$work/ardour.out
grep -q "^restored Sorbelin on_off 1" "$out" || fail "Ardour did not restore Sorbelin with On/Off on"
grep -q "korvelle not loaded" "$out" || fail "Ardour now loads Korvelle: update docs/lv2.md and this test"
grep -q "miravent not loaded" "$out" || fail "Ardour now loads Miravent: update docs/lv2.md and this test"
echo "Ardour saved and loaded a session with Sorbelin, On/Off on; Korvelle and Miravent (CV ports) not loaded"
