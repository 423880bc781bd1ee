#!/usr/bin/env bash
# Builds the release deliverables and renders demonstrations through modhost into build/demo/:
# envelopes from gate patterns, the envelope editor, the recorder and the ensemble, each WAV with its plot.
set -euo pipefail
cd "$(dirname "$0")/.."
# DEMO_BUILD names another build folder of the same layout (bin/modhost, plugins/) to render with, as
# is, into DEMO_OUT; DEMO_EXTRAS the further demonstrations to run (all by default).
build=${DEMO_BUILD:-}
if [ -z "$build" ]; then
  # Only the demo's packages and only what it runs: the three deliverables and modhost in build/release,
  # configured without the tests, benchmarks and LV2 plug-ins (scripts/test.sh installs and builds
  # those) unless build/release is configured with them already, whose configuration is then kept.
  scripts/deps.sh demo
  preset=demo
  grep -qs '^SE_BUILD_TESTS:BOOL=ON' build/release/CMakeCache.txt && preset=release
  echo "== Building the release deliverables and modhost in build/release (a first build takes a few minutes) =="
  cmake --preset $preset >/dev/null
  mkdir -p build
  log=build/demo-build.log
  if ! cmake --build --preset release --target Korvelle Miravent Sorbelin modhost 2>&1 | tee "$log" |
    sed -un 's/^\[ *[0-9]*%\] Built target \(.*\)/\1/p' | awk '!seen[$0]++ { print "  built " $0; fflush() }'; then
    tail -n 40 "$log" >&2
    echo "The build failed; its whole log is $log" >&2
    exit 1
  fi
  build=build/release
fi
# A plot beside every WAV, unless another build renders (its modhost may draw no plots) or DEMO_PLOTS=0.
plots=${DEMO_PLOTS:-$([ -z "${DEMO_BUILD:-}" ] && echo 1 || echo 0)}

# The renders with events draw their own plots (render --plot marks every --at); the others are plotted
# at the end. DEMO_PLOTS tells the further demonstrations.
export DEMO_PLOTS=$plots
plot_args=()
with_plot() { plot_args=(); if [ "$plots" = 1 ]; then plot_args=(--plot "${1%.wav}.png"); fi; }

out=${DEMO_OUT:-build/demo}
mkdir -p "$out"
modhost=$build/bin/modhost
plugins=$build/plugins
rate=44100

echo
echo "== Korvelle: envelopes from gate patterns =="
envelope="$plugins/Korvelle.so"

# Attack 10 ms to 1, decay 200 ms to 0.6, sustain, release 400 ms to 0 (increments per sample at 44.1 kHz).
adsr='1.,2.267574e-003,0.6,-4.535147e-005,0.,-3.401361e-005,'
with_plot "$out/envelope-adsr.wav"
"$modhost" render "$envelope" -o "$out/envelope-adsr.wav" --rate $rate --seconds 2.5 \
  --set "EnvParams=$adsr" --set "Sustain Seg=1" --set "End Seg=2" \
  --at 4410:Gate=1 --at 44100:Gate=0 --at 66150:Gate=1 --at 79380:Gate=0 \
  --trace "$out/envelope-adsr.trace" "${plot_args[@]}"

# A percussive shape without sustain under eight short gates: attack 2 ms, decay 150 ms.
percussive='1.,1.133787e-002,0.,-1.511716e-004,'
gates=()
for beat in 0 1 2 3 4 5 6 7; do
  on=$((beat * 11025 + 2205)); gates+=(--at "$on:Gate=1" --at "$((on + 2205)):Gate=0")
done
with_plot "$out/envelope-rhythm.wav"
"$modhost" render "$envelope" -o "$out/envelope-rhythm.wav" --rate $rate --seconds 2.25 \
  --set "EnvParams=$percussive" --set "Sustain Seg=8" --set "End Seg=1" "${gates[@]}" "${plot_args[@]}" \
 

# Inverted, and holding its last level once it ends (Amp/Mod = Mod): attack to 1, decay to 0.6, sustain,
# then a release up to 0.5 over 400 ms. Running, the output is 1 - level, so it falls to 0, rises to 0.4,
# holds it, and climbs to 0.5 in the release; ended, the output holds the last level, 0.5, which is
# where the inverted release arrived: the hold shows, with no step.
held='1.,2.267574e-003,0.6,-4.535147e-005,0.5,-5.668934e-006,'
with_plot "$out/envelope-inverted-hold.wav"
"$modhost" render "$envelope" -o "$out/envelope-inverted-hold.wav" --rate $rate --seconds 2.5 \
  --set "EnvParams=$held" --set "Sustain Seg=1" --set "End Seg=2" --set Invert=1 --set Amp/Mod=1 \
  --at 4410:Gate=1 --at 44100:Gate=0 "${plot_args[@]}"

# Modulation: a 6 Hz tremolo on the sustain stage (Amplitude, fading in over 1000 samples), and the
# release stage's rate swept by a 2 Hz sine (Rate: 10 x m + 1 times the increment).
sox -q -n -r $rate -e floating-point -b 32 -c 1 "$out/lfo-6hz.wav" synth 2.5 sine 6 vol 0.3
sox -q -n -r $rate -e floating-point -b 32 -c 1 "$out/lfo-2hz.wav" synth 2.5 sine 2 vol 0.15
with_plot "$out/envelope-tremolo.wav"
"$modhost" render "$envelope" -o "$out/envelope-tremolo.wav" --rate $rate \
  --input "Modulation=$out/lfo-6hz.wav" --set "EnvParams=$adsr" --set "Sustain Seg=1" --set "End Seg=2" \
  --set "Modulated Seg=1" --set "Modulation Type=0" --at 2205:Gate=1 --at 66150:Gate=0 "${plot_args[@]}" \
 
with_plot "$out/envelope-rate-modulated.wav"
"$modhost" render "$envelope" -o "$out/envelope-rate-modulated.wav" --rate $rate \
  --input "Modulation=$out/lfo-2hz.wav" --set "EnvParams=$adsr" --set "Sustain Seg=1" --set "End Seg=2" \
  --set "Modulated Seg=2" --set "Modulation Type=1" --at 2205:Gate=1 --at 22050:Gate=0 "${plot_args[@]}" \
 

for f in "$out"/envelope-*.wav; do
  printf '%-44s %s\n' "$f" "$(sox "$f" -n stat 2>&1 | awk '/Length|Maximum amp/ {printf "%s %s  ", $1, $NF}')"
done
echo "Trace of the first render (routine changes, announcements, suspension): $out/envelope-adsr.trace"
grep -E 'RoutineReplaced|AllowSuspend|Suspended|state=2' "$out/envelope-adsr.trace" | head -12 || true

for extra in ${DEMO_EXTRAS:-scripts/demo_*.sh}; do
  [ -x "$extra" ] && "$extra" "$build" "$out"
done
# The plots, each channel named after the output pin it came from; Miravent's X Out and Y Out also draw
# the X/Y figure.
if [ "$plots" = 1 ]; then
  echo
  echo "== Plots: NAME.png beside every NAME.wav =="
  for f in "$out"/*.wav; do
    case "$(basename "$f")" in
      # Drawn by their renders, with the session's events marked.
      envelope-adsr.wav | envelope-rhythm.wav | envelope-inverted-hold.wav | envelope-tremolo.wav | \
        envelope-rate-modulated.wav | ensemble-switched.wav) continue ;;
      envelope-*.wav | editor-*.wav | files-saved.wav | files-loaded.wav) names="Envelope Out" ;;
      recorder-take.wav | recorder-faster.wav | recorder-slower.wav | files-figure-played.wav)
        names="X Out,Y Out,Rec Indicator" ;;
      ensemble-on.wav | ensemble-switched.wav) names="Output" ;;
      *) names="channel 0" ;;  # the inputs made with sox
    esac
    "$modhost" plot "$f" -o "${f%.wav}.png" --names "$names"
  done
  echo "  $(ls "$out"/*.wav | wc -l) WAV files in $out, each with its plot"
fi

echo
echo "Demo files are in $out/"
