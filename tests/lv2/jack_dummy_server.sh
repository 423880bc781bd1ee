# shellcheck shell=bash
# Sourced by the tests that run hosts under JACK. start_jack_dummy_server LOG starts jackd with the dummy
# driver under the server name in JACK_DEFAULT_SERVER (the test's own), writes its output to LOG and
# sets jackd_pid, by which the caller stops it; it returns once the server answers, else calls the
# caller's fail.
start_jack_dummy_server() {
  # No real-time scheduling: CI machines and containers seldom grant it.
  jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$1" 2>&1 &
  jackd_pid=$!
  for _ in $(seq 50); do
    jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1 && return 0
    kill -0 "$jackd_pid" 2>/dev/null || fail "jackd did not start"
    sleep 0.1
  done
  fail "jackd did not answer"
}
