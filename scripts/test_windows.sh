#!/usr/bin/env bash
# The Windows deliverables: cross-builds Korvelle.dll, Miravent.dll, Sorbelin.dll, modhost.exe and the
# Windows tests with mingw-w64 (preset windows), runs those tests under wine64 (each DLL's exports and
# imports are among them), and renders every end-to-end render test, inputs of every sample format and
# the demonstration with both modhost builds, requiring the same WAV bytes, and validates each DLL and
# the fault fixtures with modhost.exe at the seeds of the Linux tests, requiring the Linux verdicts.
# Needs the release build (scripts/test.sh makes it first).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
wine=${MODHOST_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || { echo "$0: $wine is missing (scripts/deps.sh installs wine64)" >&2; exit 1; }
[ -x build/release/bin/modhost ] || { echo "$0: build the release preset first" >&2; exit 1; }
# A wine prefix of the build's own, made once; no desktop integration, no messages from wine itself.
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export MODHOST_WINE=$wine
# wine's server makes its socket folder (wine-XXXXXX) under TMPDIR and leaves it there: the build
# folder's, not the machine's /tmp. The tests' own temporary folders go there too, and are removed.
export TMPDIR=$root/build/tmp-windows
mkdir -p "$TMPDIR"
# wine keeps a server running for a while after its programs end; it is stopped with the script.
trap '"$(dirname "$wine")/wineserver" -k 2>/dev/null || true' EXIT

# The prefix is made before the tests start several wine programs at once: made by each of them, the
# first ones can find the server's folder not there yet.
"$wine" cmd /c exit >/dev/null 2>&1 || true
cmake --workflow --preset windows

echo "== End-to-end renders, repeated by modhost.exe under wine =="
export MODHOST_WINDOWS_BUILD=$root/build/windows
build/release/bin/modhost_e2e_tests --gtest_brief=1
build/release/bin/ensemble_e2e_tests --gtest_brief=1
unset MODHOST_WINDOWS_BUILD

echo "== Input files of every sample format, read by both builds =="
# modhost.exe reads WAV files itself: each encoding sox can write must give libsndfile's samples.
inputs=build/windows-inputs
rm -rf "$inputs" && mkdir -p "$inputs"
for encoding in "-e unsigned -b 8" "-e signed -b 16" "-e signed -b 24" "-e signed -b 32" \
                "-e floating-point -b 32" "-e floating-point -b 64"; do
  name=$(tr -d ' -' <<<"$encoding")
  # shellcheck disable=SC2086
  sox -q -n -r 44100 $encoding -c 2 "$inputs/$name.wav" synth 0.05 sine 440 sine 1234 vol 0.9
  for channel in 0 1; do
    build/release/bin/modhost render build/release/plugins/Sorbelin.so -o "$inputs/$name-$channel-linux.wav" \
      --input "Input=$inputs/$name.wav:$channel" --set On/Off=1
    "$wine" build/windows/bin/modhost.exe render build/windows/bin/Sorbelin.dll \
      -o "$inputs/$name-$channel-windows.wav" --input "Input=$inputs/$name.wav:$channel" --set On/Off=1
    cmp "$inputs/$name-$channel-linux.wav" "$inputs/$name-$channel-windows.wav"
  done
done
echo "Every encoding renders the same from both builds."

echo "== The demonstration's renders, by both builds =="
# The Windows build in the layout the demo scripts expect: bin/modhost runs modhost.exe under wine and
# hands it the DLL wherever a shared library of plugins/ is named.
layout=build/windows/linux-layout
rm -rf "$layout" build/windows-demo
mkdir -p "$layout/bin" "$layout/plugins"
for dll in Korvelle Miravent Sorbelin; do touch "$layout/plugins/$dll.so"; done
cat >"$layout/bin/modhost" <<WRAPPER
#!/usr/bin/env bash
arguments=()
for argument in "\$@"; do
  case "\$argument" in
    */plugins/*.so) name=\${argument##*/}; arguments+=("$root/build/windows/bin/\${name%.so}.dll") ;;
    *) arguments+=("\$argument") ;;
  esac
done
exec "$wine" "$root/build/windows/bin/modhost.exe" "\${arguments[@]}"
WRAPPER
chmod +x "$layout/bin/modhost"
extras="scripts/demo_ensemble.sh scripts/demo_recorder.sh"
DEMO_BUILD=build/release DEMO_OUT=build/windows-demo/linux DEMO_EXTRAS=$extras scripts/demo.sh >/dev/null
DEMO_BUILD=$layout DEMO_OUT=build/windows-demo/windows DEMO_EXTRAS=$extras scripts/demo.sh >/dev/null
compared=0
for linux in build/windows-demo/linux/*.wav; do
  cmp "$linux" "build/windows-demo/windows/${linux##*/}"
  compared=$((compared + 1))
done
echo "$compared WAV files of the demonstration are the same from both builds."

echo "== validate, by both builds at the same seeds =="
# The deliverables at the Linux tests' short run, and the fixtures whose faults the counters must see
# (one rate and block: each fails on its first processing call). Each check line's verdict and name must
# be the same from both builds; the findings' texts may differ (the Windows counters name system
# functions, and winpthreads allocates a mutex where glibc takes it).
validated=build/windows-validate
rm -rf "$validated" && mkdir -p "$validated"
# modhost.exe ends its lines with CR LF, as Windows text streams do.
verdicts() { tr -d '\r' <"$1" | sed -n 's/^\(pass\|FAIL\) \([^:]*\).*/\1 \2/p; /^\(PASS\|FAIL\)$/p'; }
validate_both() {
  local name=$1 linux=$2 windows=$3
  shift 3
  build/release/bin/modhost validate "$linux" "$@" >"$validated/$name-linux.txt" || true
  "$wine" build/windows/bin/modhost.exe validate "$windows" "$@" >"$validated/$name-windows.txt" \
    2>"$validated/$name-windows.err" || true
  if ! diff <(verdicts "$validated/$name-linux.txt") <(verdicts "$validated/$name-windows.txt"); then
    echo "validate $name: the builds disagree (Linux above, Windows below)" >&2
    cat "$validated/$name-linux.txt" "$validated/$name-windows.txt" >&2
    exit 1
  fi
  echo "validate $name: $(verdicts "$validated/$name-windows.txt" | tail -1) from both builds"
}
for dll in Korvelle Miravent Sorbelin; do
  validate_both "$dll" "build/release/plugins/$dll.so" "build/windows/bin/$dll.dll" \
    --rates 8000,96000 --blocks 1,333 --seed 1
done
for fixture in ValidateSound ValidateAllocates ValidateLocks ValidateSystemCalls ValidateSleeps ValidateCrashes \
               ValidateGuiSound ValidateGuiLeaksObjects ValidateGuiLeaksMemory; do
  validate_both "$fixture" "build/release/tests/validate_fixtures/$fixture.so" \
    "build/windows/validate_fixtures/$fixture.dll" --rates 8000 --blocks 1 --seed 1
done
# A module that hangs: its check is ended at the budget, by TerminateProcess on Windows.
validate_both ValidateHangs build/release/tests/validate_fixtures/ValidateHangs.so \
  build/windows/validate_fixtures/ValidateHangs.dll --rates 8000 --blocks 1 --seed 1 --timeout 2
# What the Windows counters and the GDI ledger found (winpthreads sleeps by waiting on the thread's own event).
for finding in "ValidateAllocates:allocator calls inside the process routine" \
               "ValidateSystemCalls:system calls inside the process routine (processGain): _write" \
               "ValidateSleeps:lock calls inside the process routine (processGain)" \
               "ValidateGuiLeaksObjects:1 drawing objects created in paint and not deleted at 1x1" \
               "ValidateGuiLeaksMemory:memory grows with every paint" \
               "ValidateCrashes:crashed (illegal instruction)"; do
  grep -qF "${finding#*:}" "$validated/${finding%%:*}-windows.txt" ||
    { echo "validate ${finding%%:*}: modhost.exe did not report '${finding#*:}'" >&2; exit 1; }
done
