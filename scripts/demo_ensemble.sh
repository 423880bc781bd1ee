#!/usr/bin/env bash
# Renders Sorbelin demonstrations through modhost: a chord of sawtooth tones (the dry signal) through
# the ensemble held on, and a steady 1 kHz tone with On/Off switched on and off, where the ensemble's
# swelling and dipping shows against the flat tone (on a chord the two look alike). With DEMO_PLOTS=1
# the switched render draws its plot, its switches marked.
# Usage: scripts/demo_ensemble.sh BUILD_DIR OUT_DIR   (BUILD_DIR as built by cmake, e.g. build/release)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 2
fi
build=$1
out=$2
modhost="$build/bin/modhost"
effect="$build/plugins/Sorbelin.so"
for f in "$modhost" "$effect"; do
  [ -e "$f" ] || { echo "$0: $f is missing; build first (cmake --build --preset release)" >&2; exit 1; }
done
command -v sox >/dev/null || { echo "$0: sox is needed to make the test signal (scripts/deps.sh)" >&2; exit 1; }
mkdir -p "$out"
rate=44100

echo
echo "== Sorbelin: a sawtooth chord through the ensemble =="
# A (220 Hz), C sharp and E: three sawtooth tones mixed to one channel, four seconds.
dry="$out/ensemble-dry.wav"
sox -q -r $rate -c 3 -n -e floating-point -b 32 -c 1 "$dry" \
  synth 4 sawtooth 220 sawtooth 277.18 sawtooth 329.63 remix - vol 0.5

# Held on from the start: after the 1000-sample fade-in, the ensemble alone.
"$modhost" render "$effect" -o "$out/ensemble-on.wav" --rate $rate --input "Input=$dry" --set On/Off=1

# A 1 kHz tone switched on at 0.5 s, off at 1.5 s, on at 2 s and off at 3 s: each edge fades over 1000
# samples.
tone="$out/ensemble-tone.wav"
sox -q -n -r $rate -e floating-point -b 32 -c 1 "$tone" synth 4 sine 1000 vol 0.5
plot_args=()
if [ "${DEMO_PLOTS:-0}" = 1 ]; then plot_args=(--plot "$out/ensemble-switched.png"); fi
"$modhost" render "$effect" -o "$out/ensemble-switched.wav" --rate $rate --input "Input=$tone" \
  --at 22050:On/Off=1 --at 66150:On/Off=0 --at 88200:On/Off=1 --at 132300:On/Off=0 \
  --trace "$out/ensemble-switched.trace" "${plot_args[@]}"

for f in "$dry" "$out/ensemble-on.wav" "$tone" "$out/ensemble-switched.wav"; do
  printf '%-44s %s\n' "$f" "$(sox "$f" -n stat 2>&1 | awk '/Length|RMS +amplitude/ {printf "%s %s  ", $1, $NF}')"
done
echo "Dry signal: $dry"
echo "Through Sorbelin: $out/ensemble-on.wav (the chord, held on), $out/ensemble-switched.wav (the tone $tone, switched on and off)"
echo "Trace of the switched render: $out/ensemble-switched.trace"
