#!/usr/bin/env bash
# Qtractor (0.9, Qt) with the plug-ins, under an X server and a JACK dummy server of the test's own.
# A crafted session (qtractor_session.sh) puts Sorbelin on an audio track, Korvelle on a MIDI track and
# Miravent on a stereo audio track, each with a setting changed; Qtractor opens it, saves it on SIGUSR1
# (its session-manager save, no dialog), and a fresh Qtractor opens what it saved and saves it again: the
# plug-ins, their port values and Korvelle's shape must come back each time.
# Qtractor's engine needs an ALSA sequencer client, which machines without sound in the kernel lack: the
# stand-in library given (alsa_seq_stand_in.cpp) is preloaded into Qtractor on every machine.
# Usage: qtractor_test.sh BUILD_DIR STAND_IN_LIBRARY (a build without sanitizers)
set -euo pipefail
build=$(cd "$1" && pwd)
stand_in=$2
here=$(cd "$(dirname "$0")" && pwd)
export LV2_PATH=$build/lv2
if ! command -v qtractor >/dev/null; then
  echo "SKIP: qtractor is not installed (scripts/deps.sh installs it)"
  exit 77
fi
for tool in Xvfb jackd jack_lsp perl setpriv; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
done
perl -MCompress::Zlib -MMIME::Base64 -e 1 || { echo "FAIL: perl lacks Compress::Zlib" >&2; exit 1; }
[ -f "$stand_in" ] || { echo "FAIL: no sequencer stand-in at $stand_in" >&2; exit 1; }

# shellcheck source=SCRIPTDIR/script_support.sh
source "$here/script_support.sh"
enter_private_shm "$0" "$@"
make_work_folder lv2qtractor
qtractor_home
xvfb_pid= jackd_pid= qtractor_pid=
cleanup() {
  local status=$?
  set +e
  [ -n "${KEEP_QTRACTOR_OUTPUT:-}" ] && cp -r "$work"/. "$KEEP_QTRACTOR_OUTPUT"/ 2>/dev/null
  stop "$qtractor_pid" Qtractor || status=1
  stop_jackd "$jackd_pid" || status=1
  stop "$xvfb_pid" Xvfb || status=1
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# An X server on a free display, told by Xvfb itself; a display whose server was killed is freed first.
remove_stale_x_locks
start "$work/xvfb.out" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display"
xvfb_pid=$started
wait_for 10 test -s "$work/display" || fail "Xvfb did not start within 10 seconds"
export DISPLAY=":$(head -n1 "$work/display")"
start_jack_dummy_server "$work/jackd.log"

# Qtractor on SESSION under the name RUN: it opens the session, is asked to save it, and is closed. Sets
# `status` to "saved" or to the exit status Qtractor ended with before it saved.
run_qtractor() {
  local session=$1 run=$2
  local log=$work/$run.log
  # Messages into a log file; no auto-save copies; no editor windows opened for plug-ins.
  cat >"$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf" <<EOF
[AutoSave]
Enabled=false

[Options]
Logging\\MessagesLog=true
Logging\\MessagesLogPath=$log
Display\\StdoutCapture=false

[Plugins]
OpenEditor=false
EOF
  start "$work/$run.out" env LD_PRELOAD="$stand_in" qtractor "$session"
  qtractor_pid=$started
  wait_for 30 grep -q "Open session: " "$log" || fail "Qtractor did not open $session within 30 seconds ($run)"
  kill -USR1 "$qtractor_pid"
  status=
  for _ in $(seq 100); do
    grep -q "Save session: " "$log" && { status=saved; break; }
    running "$qtractor_pid" || break
    sleep 0.1
  done
  if [ -z "$status" ]; then
    # (The shell's own report of a crash is not wanted here: the caller judges the status.)
    { wait "$qtractor_pid"; } 2>/dev/null && status=0 || status=$?
    running "$qtractor_pid" && fail "Qtractor neither saved within 10 seconds nor ended ($run)"
    qtractor_pid=
    return 0
  fi
  stop "$qtractor_pid" Qtractor || fail "Qtractor did not end ($run)"
  qtractor_pid=
}

# The plug-in states in a saved session, as Turtle: Qtractor keeps each one compressed (qCompress: a
# four-byte length, then zlib) in base64.
states_of() {
  perl -MMIME::Base64 -MCompress::Zlib -0777 -ne '
    while (m{<config [^>]*key="urn:qtractor:state#key"[^>]*>([^<]*)</config>}g) {
      my $blob = decode_base64($1);
      print uncompress(substr($blob, 4)) // "(not a compressed state)\n", "----\n";
    }' "$1"
}
# Fails unless the saved session FILE holds what the crafted one set, as Qtractor and the plug-ins
# write it back.
check_saved() {
  local file=$1 what=$2 states
  for uri in https://morvane.example/lv2/sorbelin https://quorvanta.example/lv2/korvelle \
    https://morvane.example/lv2/miravent; do
    grep -qF "<filename>$uri</filename>" "$file" || fail "$what has no plug-in $uri"
  done
  grep -Eq '<param [^>]*name="On/Off"[^>]*>1</param>' "$file" || fail "$what: Sorbelin's On/Off is not on"
  grep -Eq '<param [^>]*name="Invert"[^>]*>1</param>' "$file" || fail "$what: Korvelle's Invert is not on"
  grep -Eq '<param [^>]*name="Speed"[^>]*>7</param>' "$file" || fail "$what: Miravent's Speed is not 7"
  states=$(states_of "$file")
  [ "$(grep -c '^----$' <<<"$states")" -eq 3 ] || fail "$what holds no state of each plug-in: $states"
  grep -A1 'lv2:symbol "on_off"' <<<"$states" | grep -q 'pset:value 1.0' ||
    fail "$what: Sorbelin's state has On/Off off: $states"
  grep -A1 'lv2:symbol "invert"' <<<"$states" | grep -q 'pset:value 1.0' ||
    fail "$what: Korvelle's state has Invert off: $states"
  grep -A1 'lv2:symbol "speed"' <<<"$states" | grep -q 'pset:value 7.0' ||
    fail "$what: Miravent's state has Speed not 7: $states"
  grep -qF '#nodes> "(0.00000,0.00000)(0.10000,10.00000)(2.10000,6.00000)(5.10000,0.00000)' <<<"$states" ||
    fail "$what: Korvelle's state lost the ADSR nodes: $states"
  # The stage text Korvelle's editor derives from those nodes at the session's 48 kHz: a 10 ms attack.
  grep -qF '#envparams> "1.,2.083333e-003,0.6,-4.166667e-005,0.,-4.166667e-005,0.,0,0.,0,0.,0,0.,0,0.,0,"' \
    <<<"$states" || fail "$what: Korvelle's stage text is not the ADSR's at 48 kHz: $states"
}

mkdir -p "$work/session"
"$here/qtractor_session.sh" "$work/session/session.qtr" sorbelin korvelle miravent
cp "$work/session/session.qtr" "$work/crafted.qtr"
run_qtractor "$work/session/session.qtr" crafted
[ "$status" = saved ] || fail "Qtractor ended with status $status saving the crafted session"
check_saved "$work/session/session.qtr" "the session Qtractor saved"
cmp -s "$work/session/session.qtr" "$work/crafted.qtr" && fail "Qtractor did not write the session"
# lilv writes a state's properties in an order of its own, which changes from one save to the next: the
# states are compared line by line, each line without the separator after it.
sorted_states() { states_of "$1" | sed -E 's/ [;.]$//' | sort; }
sorted_states "$work/session/session.qtr" >"$work/first.ttl"
echo "Qtractor opened the crafted session and saved Sorbelin (On/Off on), Korvelle (Invert on, ADSR) and Miravent (Speed 7)"

run_qtractor "$work/session/session.qtr" reopened
[ "$status" = saved ] || fail "Qtractor ended with status $status saving the session it had saved"
check_saved "$work/session/session.qtr" "the session saved again"
sorted_states "$work/session/session.qtr" >"$work/second.ttl"
cmp -s "$work/first.ttl" "$work/second.ttl" ||
  fail "the plug-in states changed from one save to the next: $(diff "$work/first.ttl" "$work/second.ttl")"
echo "a fresh Qtractor opened that session and saved the same plug-in states again"

