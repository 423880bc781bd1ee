#!/usr/bin/env bash
# Qtractor (0.9, Qt) with the plug-ins, under an X server and a JACK dummy server of the test's own.
# A crafted session (qtractor_session.sh) puts Sorbelin on an audio track and Korvelle on a MIDI track,
# each with a setting changed; Qtractor opens it, saves it on SIGUSR1 (its session-manager save, no
# dialog), and a fresh Qtractor opens what it saved and saves it again: the plug-ins, their port values
# and Korvelle's shape must come back each time. Miravent has neither audio nor MIDI ports (its signals
# are CV), so Qtractor makes no instance of it, and Qtractor 0.9.31 crashes saving a session that holds a
# plug-in without an instance; the test expects that crash, so that it says when either changes.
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

tmp=${TMPDIR:-/tmp}
# What a run killed before its cleanup left: its processes (by the ids it wrote down, and only those
# that still carry its folder in their environment) and its folder. A run whose script still runs (the
# test in another build at the same time) is left alone.
for old in "$tmp"/lv2qtractor.*; do
  [ -f "$old/owner" ] || continue
  owner=$(cat "$old/owner")
  if kill -0 "$owner" 2>/dev/null && grep -q qtractor_test "/proc/$owner/cmdline" 2>/dev/null; then continue; fi
  for pid in $(cat "$old/pids" 2>/dev/null); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "SE_QTRACTOR_TEST_RUN=$old"; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
  if [ -f "$old/server" ]; then rm -rf "/dev/shm/jack-$(id -u)/$(cat "$old/server")"; fi
  rm -rf "$old"
done

work=$(mktemp -d "$tmp/lv2qtractor.XXXXXX")
echo $$ >"$work/owner"
server="se-lv2-qtractor-$$"
echo "$server" >"$work/server"
export SE_QTRACTOR_TEST_RUN=$work
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
# Qtractor's settings, caches and runtime files in the test's folder; no session bus, no accessibility.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1
mkdir -p "$XDG_CONFIG_HOME/rncbc.org" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ulimit -c 0  # the crash expected below leaves no core file
xvfb_pid= jackd_pid= qtractor_pid=
# Ends a process of the test's own: politely, then for good.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  return 0
}
cleanup() {
  set +e
  [ -n "${KEEP_QTRACTOR_OUTPUT:-}" ] && cp -r "$work"/. "$KEEP_QTRACTOR_OUTPUT"/ 2>/dev/null
  stop "$qtractor_pid"
  stop "$jackd_pid"
  stop "$xvfb_pid"
  rm -rf "$work" "/dev/shm/jack-$(id -u)/$server"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log "$work"/*.out; do [ -f "$log" ] && { echo "--- $log" >&2; tail -20 "$log" >&2; }; done
  exit 1
}
# Waits up to about 20 seconds for a command to succeed.
wait_for() {
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
# Starts a program of the test's own in the background, bound to the script (it ends if the script is
# killed), and writes its id down for a later run's sweep; sets `started`.
start() {
  local out=$1; shift
  setpriv --pdeathsig TERM -- "$@" >"$out" 2>&1 &
  started=$!
  echo "$started" >>"$work/pids"
}

# An X server on a free display, told by Xvfb itself.
setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
echo "$xvfb_pid" >>"$work/pids"
wait_for test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
# No real-time scheduling: CI machines and containers seldom grant it.
start "$work/jackd.out" jackd -r -n "$server" -d dummy -r 48000 -p 1024
jackd_pid=$started
wait_for jack_lsp -s "$server" || fail "jackd did not start"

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
  wait_for grep -q "Open session: " "$log" || fail "Qtractor did not open $session ($run)"
  kill -USR1 "$qtractor_pid"
  status=
  for _ in $(seq 100); do
    grep -q "Save session: " "$log" && { status=saved; break; }
    kill -0 "$qtractor_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$status" ]; then
    # (The shell's own report of a crash is not wanted here: the caller judges the status.)
    { wait "$qtractor_pid"; } 2>/dev/null && status=0 || status=$?
    kill -0 "$qtractor_pid" 2>/dev/null && fail "Qtractor neither saved nor ended ($run)"
    qtractor_pid=
    return 0
  fi
  stop "$qtractor_pid"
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
  for uri in https://morvane.example/lv2/sorbelin https://quorvanta.example/lv2/korvelle; do
    grep -qF "<filename>$uri</filename>" "$file" || fail "$what has no plug-in $uri"
  done
  grep -Eq '<param [^>]*name="On/Off"[^>]*>1</param>' "$file" || fail "$what: Sorbelin's On/Off is not on"
  grep -Eq '<param [^>]*name="Invert"[^>]*>1</param>' "$file" || fail "$what: Korvelle's Invert is not on"
  states=$(states_of "$file")
  [ "$(grep -c '^----$' <<<"$states")" -eq 2 ] || fail "$what holds no state of both plug-ins: $states"
  grep -A1 'lv2:symbol "on_off"' <<<"$states" | grep -q 'pset:value 1.0' ||
    fail "$what: Sorbelin's state has On/Off off: $states"
  grep -A1 'lv2:symbol "invert"' <<<"$states" | grep -q 'pset:value 1.0' ||
    fail "$what: Korvelle's state has Invert off: $states"
  grep -qF '#nodes> "(0.00000,0.00000)(0.10000,10.00000)(2.10000,6.00000)(5.10000,0.00000)' <<<"$states" ||
    fail "$what: Korvelle's state lost the ADSR nodes: $states"
  # The stage text Korvelle's editor derives from those nodes at the session's 48 kHz: a 10 ms attack.
  grep -qF '#envparams> "1.,2.083333e-003,0.6,-4.166667e-005,0.,-4.166667e-005,0.,0,0.,0,0.,0,0.,0,0.,0,"' \
    <<<"$states" || fail "$what: Korvelle's stage text is not the ADSR's at 48 kHz: $states"
}

mkdir -p "$work/session"
"$here/qtractor_session.sh" "$work/session/session.qtr" sorbelin korvelle
cp "$work/session/session.qtr" "$work/crafted.qtr"
run_qtractor "$work/session/session.qtr" crafted
[ "$status" = saved ] || fail "Qtractor ended with status $status saving the crafted session"
check_saved "$work/session/session.qtr" "the session Qtractor saved"
cmp -s "$work/session/session.qtr" "$work/crafted.qtr" && fail "Qtractor did not write the session"
states_of "$work/session/session.qtr" >"$work/first.ttl"
echo "Qtractor opened the crafted session and saved Sorbelin (On/Off on) and Korvelle (Invert on, ADSR)"

run_qtractor "$work/session/session.qtr" reopened
[ "$status" = saved ] || fail "Qtractor ended with status $status saving the session it had saved"
check_saved "$work/session/session.qtr" "the session saved again"
states_of "$work/session/session.qtr" >"$work/second.ttl"
cmp -s "$work/first.ttl" "$work/second.ttl" ||
  fail "the plug-in states changed from one save to the next: $(diff "$work/first.ttl" "$work/second.ttl")"
echo "a fresh Qtractor opened that session and saved the same plug-in states again"

"$here/qtractor_session.sh" "$work/session/miravent.qtr" miravent
echo "Miravent: Qtractor is expected to crash saving this session (the shell may report the crash)"
run_qtractor "$work/session/miravent.qtr" miravent
[ "$status" = saved ] && fail "Qtractor now saves a session with Miravent: update docs/lv2.md and this test"
[ "$status" -eq 139 ] || fail "Qtractor ended with status $status on a session with Miravent, not the known crash"
echo "Miravent (CV ports only): Qtractor opens the session, makes no instance, and crashes saving it (known)"
