# shellcheck shell=bash
# Sourced by the LV2 test scripts: a work folder that a run killed before its cleanup (a ctest timeout
# ends the script with SIGKILL, its EXIT trap unrun) does not leave for good, waits with a deadline,
# processes stopped within a bound, and JACK servers in a /dev/shm of the script's own. Each failure says
# what did not happen in time.

# enter_private_shm SCRIPT ARGS...: for a script that starts a JACK server, called before anything else.
# Runs SCRIPT again, as the same process, in a mount namespace of its own over an empty /dev/shm, where
# JACK keeps its registry of servers (room for eight), its sockets and its semaphores. A server killed
# there (by a ctest timeout, say) leaves no entry behind once the script's processes are gone, and the
# machine's own servers, or those a killed server left, cannot fill the registry the test needs. Root
# gets the namespace directly, other users through a user namespace of their own. Where neither can be
# made, the script reports that it is skipped and why, and exits 77.
enter_private_shm() {
  [ "${SE_PRIVATE_SHM_PID:-}" = "$$" ] && return 0
  local variant out why=""
  local -a variants=()
  [ "$(id -u)" -eq 0 ] && variants+=("--mount --propagation private")
  variants+=("--user --map-root-user --mount --propagation private")
  local shm="mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs /dev/shm"
  for variant in "${variants[@]}"; do
    # shellcheck disable=SC2086  # the variant's options are words
    if out=$(unshare $variant -- sh -c "$shm" 2>&1); then
      export SE_PRIVATE_SHM_PID=$$
      # shellcheck disable=SC2086
      exec unshare $variant -- sh -c "$shm && exec \"\$0\" \"\$@\"" "$@"
    fi
    why+="${why:+; }unshare $variant: ${out:-failed}"
  done
  echo "SKIP: no mount namespace with a /dev/shm of its own for the test's JACK server (it needs root or" \
    "unprivileged user namespaces): $why"
  exit 77
}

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

# stop PID NAME [SECONDS]: ends a process the script started, politely (SIGTERM) and, when it is still
# there after SECONDS (2 unless given), for good (SIGKILL); says so and returns false when it is still
# there two seconds later.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  local tries polite=$((${3:-2} * 10))
  for tries in $(seq $((polite + 20))); do
    ended "$1" && return 0
    if [ "$tries" = "$polite" ]; then kill -9 "$1" 2>/dev/null || true; fi
    sleep 0.1
  done
  echo "FAIL: $2 (pid $1) did not end" >&2
  return 1
}

# stop_jackd PID: ends the script's JACK server with SIGTERM and waits for it to close its clients and
# leave the registry; a busy machine may take seconds. SIGKILL only after half a minute, and then in
# the script's own /dev/shm.
stop_jackd() {
  stop "$1" jackd 30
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
# it (stop_jackd); returns once the server answers, else calls the caller's fail. The script has entered
# its private /dev/shm (enter_private_shm) first.
start_jack_dummy_server() {
  [ "${SE_PRIVATE_SHM_PID:-}" = "$$" ] || fail "jackd would start in the machine's /dev/shm (enter_private_shm first)"
  # No real-time scheduling: CI machines and containers seldom grant it. Without it a client on a busy
  # machine misses the default half-second deadline now and then, and jackd drops it (Ardour then
  # crashed); -t gives clients ten seconds. The server ends with the script, also when a ctest timeout
  # kills the script before its cleanup runs (setpriv execs jackd, so jackd_pid is jackd's): by SIGKILL,
  # since a jackd told to end while a client of the dead script still talks to it can wait on that
  # client for ever, and a killed server leaves nothing outside the script's /dev/shm.
  setpriv --pdeathsig KILL -- jackd -r -t 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$1" 2>&1 &
  jackd_pid=$!
  wait_for 10 jack_lsp -s "$JACK_DEFAULT_SERVER" || fail "jackd did not answer within 10 seconds"
  running "$jackd_pid" || fail "jackd ended"
}

# fail MESSAGE...: for a script whose programs log into $work/*.log and $work/*.out: says what failed,
# shows the end of every log, and exits 1 (the script's cleanup runs).
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log "$work"/*.out; do [ -f "$log" ] && { echo "--- $log" >&2; tail -20 "$log" >&2; }; done
  exit 1
}

# start OUTPUT PROGRAM ARGS...: starts a program of the script's own in the background, its output in
# OUTPUT, bound to the script (it ends if the script is killed, even by SIGKILL, before its cleanup);
# sets `started` to its pid (setpriv execs the program).
start() {
  local out=$1
  shift
  setpriv --pdeathsig TERM -- "$@" >"$out" 2>&1 &
  # shellcheck disable=SC2034  # the sourcing script's
  started=$!
}

# qtractor_home: for a Qtractor script in its work folder, a JACK server name of its own and Qtractor's
# settings, caches and runtime files in the folder; no session bus, no accessibility, no core files.
qtractor_home() {
  export JACK_DEFAULT_SERVER="se-lv2-qtractor-$$" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
  export XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1
  mkdir -p "$XDG_CONFIG_HOME/rncbc.org" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  ulimit -c 0
}
