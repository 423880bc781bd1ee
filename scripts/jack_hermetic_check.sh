#!/usr/bin/env bash
# Shows that the tests which start JACK servers are hermetic, without touching this machine. In a mount
# namespace of its own with its own /dev/shm (where JACK keeps its registry of servers, its sockets and
# semaphores), standing for a user's machine, it fills JACK's registry as killed servers do: eight servers
# started and killed with SIGKILL, after which no server can start there. Then it runs the JACK tests
# twice in a row and once side by side; every one must run and pass, and afterwards no process they
# started may be left and that /dev/shm must hold just what it held before.
# Usage: scripts/jack_hermetic_check.sh [BUILD_DIR]   (a configured and built build folder; build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/release}" && pwd)
jack_tests='^(Lv2Tools\.(jalv|jalv_take|ardour|qtractor|qtractor_editor)|JalvUiTest\..*)$'
fail() { echo "FAIL: $*" >&2; exit 1; }

# The stand-in machine: this script again, as the same process, in a mount namespace over an empty
# /dev/shm (as root directly, else through a user namespace).
if [ "${SE_JACK_CHECK_PID:-}" != "$$" ]; then
  shm="mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs /dev/shm"
  variants=()
  [ "$(id -u)" -eq 0 ] && variants+=("--mount --propagation private")
  variants+=("--user --map-root-user --mount --propagation private")
  for variant in "${variants[@]}"; do
    # shellcheck disable=SC2086  # the variant's options are words
    if unshare $variant -- sh -c "$shm" 2>/dev/null; then
      export SE_JACK_CHECK_PID=$$
      # shellcheck disable=SC2086
      exec unshare $variant -- sh -c "$shm && exec \"\$0\" \"\$@\"" "$0" "$build"
    fi
  done
  echo "SKIP: no mount namespace can be made here (root or unprivileged user namespaces), and the JACK" \
    "tests skip themselves for the same reason"
  exit 0
fi

export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
work=$(mktemp -d "${TMPDIR:-/tmp}/jackcheck.XXXXXX")
trap 'rm -rf "$work"' EXIT

# jackd NAME: starts a dummy server of that name (ended with this script), waits up to 10 s for it to
# answer; sets `pid`.
jackd_named() {
  setpriv --pdeathsig KILL -- jackd -r -n "$1" -d dummy -r 48000 -p 256 >"$work/$1.log" 2>&1 &
  pid=$!
  local deadline=$((SECONDS + 10))
  until JACK_DEFAULT_SERVER=$1 timeout 5 jack_lsp >/dev/null 2>&1; do
    ((SECONDS < deadline)) && kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
}
for i in $(seq 8); do
  jackd_named "killed-$i" || fail "JACK server $i of 8 did not start: $(cat "$work/killed-$i.log")"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
done
# The registry is full now: a ninth server cannot start, as on a machine where eight were killed.
if jackd_named ninth; then fail "a ninth JACK server started: the eight killed ones did not fill the registry"; fi
kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
grep -q "Too many servers" "$work/ninth.log" || fail "the ninth server failed otherwise: $(cat "$work/ninth.log")"
echo "JACK's registry here is full: eight servers killed with SIGKILL, a ninth refused"

# What that /dev/shm holds: every entry with its contents' checksum.
shm_state() { (cd /dev/shm && find . -mindepth 1 -printf '%p %y %s\n' | sort && find . -type f -exec md5sum {} + | sort); }
shm_state >"$work/shm.before"

# Every process the tests start carries this mark in its environment.
mark="SE_JACK_CHECK_MARK=$$-$RANDOM$RANDOM"
expected=$(ctest --test-dir "$build" -N -R "$jack_tests" | sed -n 's/^Total Tests: //p')
[ "${expected:-0}" -ge 5 ] || fail "$build has $expected JACK tests, not the five or more of a release build"
run_jack_tests() {
  local what=$1; shift
  env "$mark" ctest --test-dir "$build" -R "$jack_tests" --output-on-failure "$@" >"$work/ctest.out" 2>&1 ||
    { cat "$work/ctest.out" >&2; fail "the JACK tests failed ($what)"; }
  grep -q "100% tests passed, 0 tests failed out of $expected\$" "$work/ctest.out" ||
    { cat "$work/ctest.out" >&2; fail "not all $expected JACK tests ran and passed ($what)"; }
  grep -q "Skipped\|Not Run" "$work/ctest.out" && { cat "$work/ctest.out" >&2; fail "a JACK test was skipped ($what)"; }
  echo "the $expected JACK tests passed ($what)"
}
run_jack_tests "first run"
run_jack_tests "second run"
run_jack_tests "side by side" -j8

# No process of the tests' is left, jackd or other.
left=()
for environ in /proc/[0-9]*/environ; do
  # (Kernel threads and processes that ended meanwhile have no environment to read.)
  { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "$mark" || continue
  process=${environ#/proc/}
  process=${process%/environ}
  left+=("$process $(tr '\0' ' ' <"/proc/$process/cmdline" 2>/dev/null)")
done
[ ${#left[@]} -eq 0 ] || fail "processes the tests started are still running: $(printf '\n  %s' "${left[@]}")"
echo "no process the tests started is running"

shm_state >"$work/shm.after"
cmp -s "$work/shm.before" "$work/shm.after" ||
  fail "the tests changed /dev/shm: $(diff "$work/shm.before" "$work/shm.after")"
echo "/dev/shm holds what it held before the tests, the killed servers' registry untouched"
echo "The JACK tests are hermetic."
