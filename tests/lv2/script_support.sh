# shellcheck shell=bash
# Sourced by the LV2 test scripts: a work folder that a run killed before its cleanup (a ctest timeout
# ends the script with SIGKILL, its EXIT trap unrun) does not leave for good, waits with a deadline, and
# processes stopped within a bound. Each failure says what did not happen in time.

# make_work_folder NAME: sets `work` to a new folder ${TMPDIR:-/tmp}/NAME.PID.XXXXXX (PID: this script's),
# after removing the folders of NAME whose script no longer runs.
make_work_folder() {
  local name=$1 folder pid
  for folder in "${TMPDIR:-/tmp}/$name".*.*; do
    [ -d "$folder" ] || continue
    pid=${folder#"${TMPDIR:-/tmp}/$name".}
    pid=${pid%%.*}
    [[ $pid =~ ^[0-9]+$ ]] || continue
    running "$pid" || rm -rf "$folder" || true
  done
  # shellcheck disable=SC2034  # the sourcing script's
  work=$(mktemp -d "${TMPDIR:-/tmp}/$name.$$.XXXXXX")
}

# wait_for SECONDS COMMAND...: runs COMMAND (a program, not a shell function) until it succeeds, each
# try bounded too; false once SECONDS have passed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  while ((SECONDS < deadline)); do
    timeout 5 "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# True while PID runs; a process that has ended but is not reaped yet (a zombie) does not.
running() {
  local state
  state=$(sed -n 's/.*) \([A-Za-z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != Z ]
}

# True once PID has ended; a child that has ended is reaped.
ended() {
  running "$1" && return 1
  wait "$1" 2>/dev/null || true
}

# stop PID NAME: ends a process the script started, politely and then for good, within about four
# seconds; says so and returns false when it is still there.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  local tries
  for tries in $(seq 40); do
    ended "$1" && return 0
    if [ "$tries" = 20 ]; then kill -9 "$1" 2>/dev/null || true; fi
    sleep 0.1
  done
  echo "FAIL: $2 (pid $1) did not end" >&2
  return 1
}

# Removes the lock files and sockets of X displays whose server is gone: the process a lock names no
# longer runs, or is no X server (its number was given to another process). Xvfb takes such a display
# again only when the process is gone.
remove_stale_x_locks() {
  local lock pid display
  for lock in /tmp/.X*-lock; do
    [ -f "$lock" ] || continue
    pid=$(tr -dc 0-9 <"$lock" 2>/dev/null || true)
    [ -n "$pid" ] || continue
    running "$pid" && [[ $(cat "/proc/$pid/comm" 2>/dev/null) == X* ]] && continue
    display=${lock#/tmp/.X}
    display=${display%-lock}
    rm -f "$lock" "/tmp/.X11-unix/X$display"
  done
}

# start_jack_dummy_server LOG: starts jackd with the dummy driver under the server name in
# JACK_DEFAULT_SERVER (the test's own), its output in LOG, and sets jackd_pid, by which the caller stops
# it; returns once the server answers, else calls the caller's fail.
start_jack_dummy_server() {
  # No real-time scheduling: CI machines and containers seldom grant it. Without it a client on a busy
  # machine misses the default half-second deadline now and then, and jackd drops it (Ardour then
  # crashed); -t gives clients ten seconds. The server ends with the script, also when a ctest timeout
  # kills the script before its cleanup runs (setpriv execs jackd, so jackd_pid is jackd's).
  setpriv --pdeathsig TERM -- jackd -r -t 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$1" 2>&1 &
  jackd_pid=$!
  wait_for 10 jack_lsp -s "$JACK_DEFAULT_SERVER" || fail "jackd did not answer within 10 seconds"
  running "$jackd_pid" || fail "jackd ended"
}
