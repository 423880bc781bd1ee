#!/usr/bin/env bash
# Ardour, headless (ardour7-lua, the package's Lua session tool), against a JACK dummy server the test
# starts: Sorbelin, Korvelle and Miravent go on tracks of their own with a control of each set (and
# Korvelle's preset Swell), the session is saved and loaded again, and each plug-in is back with its
# values, its audio inputs and outputs wired to the track, and Korvelle's shape in the saved state.
# Ardour's plug-in scan must find every port's data type (it leaves out plug-ins with CV ports).
# Usage: ardour_test.sh BUILD_DIR (of a build without sanitizers)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/script_support.sh
source "$here/script_support.sh"
enter_private_shm "$0" "$@"
export LV2_PATH=$build/lv2
for tool in ardour7-lua jackd jack_lsp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done
make_work_folder lv2ardour
# A JACK server of the test's own name, which Ardour's JACK backend opens through libjack's
# JACK_DEFAULT_SERVER; the default server would be shared with any other test on the machine, which may
# stop it under Ardour. Ardour's settings go to the test's own folder.
server="se-lv2-ardour-$$"
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
export HOME=$work XDG_CONFIG_HOME=$work/config
export SE_ARDOUR_SESSION=$work/session
jackd_pid=
cleanup() {
  local status=$?
  set +e
  stop_jackd "$jackd_pid" || status=1
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/ardour.out" ] && grep -v "unknown property" "$work/ardour.out" | tail -20 >&2
  echo "jackd:" >&2; tail -20 "$work/jackd.log" >&2
  exit 1
}

start_jack_dummy_server "$work/jackd.log"

timeout 90 ardour7-lua "$here/ardour_session.lua" >"$work/ardour.out" 2>&1 ||
  fail "ardour7-lua failed (status $?; 124: not done within 90 seconds)"
out=$work/ardour.out
# Ardour prints the plug-in scan's complaints before anything else.
grep "no known data type" "$out" && fail "Ardour's scan rejects a port"
expect() { grep -qxF "$1" "$out" || fail "Ardour's loaded session differs: want '$1'"; }
expect "restored Sorbelin on_off 1.0 audio in 1 out 1"
expect "restored Korvelle invert 1.0 audio in 0 out 1"
expect "restored Miravent speed 7.0 loop 1.0 audio in 2 out 2"
# The plug-ins' own state is saved beside the session: Korvelle's holds the nodes of the preset Swell.
grep -qF 'korvelle#nodes> "(0.00000,0.00000)(20.00000,10.00000)(30.00000,0.00000)' \
  "$work"/session/plugins/*/state*/state.ttl || fail "Ardour saved no Korvelle state with the preset's nodes"
echo "Ardour saved and loaded a session with Sorbelin, Korvelle and Miravent, their controls and Korvelle's shape"
