#!/usr/bin/env bash
# The recorder's demonstration: a Lissajous figure of its own making recorded through modhost render,
# played back at its own speed and at two others, and saved as a pattern file that is loaded back.
# Usage: scripts/demo_recorder.sh BUILD_DIR OUT_DIR (BUILD_DIR holds bin/modhost and plugins/Miravent.so).
set -euo pipefail
build=${1:?usage: demo_recorder.sh BUILD_DIR OUT_DIR}
out=${2:?usage: demo_recorder.sh BUILD_DIR OUT_DIR}
modhost="$build/bin/modhost"
recorder="$build/plugins/Miravent.so"
rate=44100
mkdir -p "$out"

echo
echo "== Miravent: an X/Y figure recorded, played back at three speeds, saved and loaded =="

# The figure: X a 1.5 Hz sine and Y a 2 Hz sine (a 3:4 Lissajous curve that closes every 2 seconds).
sox -q -n -r $rate -e floating-point -b 32 -c 1 "$out/recorder-x.wav" synth 6 sine 1.5 vol 0.8
sox -q -n -r $rate -e floating-point -b 32 -c 1 "$out/recorder-y.wav" synth 6 sine 2 vol 0.8

# Record from 0.1 s for exactly one turn of the figure (2 s), then play it back in a loop at Speed 5 (its
# own speed: recorded and played at 120 bpm), and save the pattern while it plays.
pattern="$out/recorder-figure.qvw"
start=4410
stop=$((start + 2 * rate))
"$modhost" render "$recorder" -o "$out/recorder-take.wav" --rate $rate --seconds 6 \
  --input "X In=$out/recorder-x.wav" --input "Y In=$out/recorder-y.wav" \
  --set "Start Rec on Move=0" --set Loop=1 \
  --at $start:Record=1 --at $start:Record=0 \
  --at $stop:Record=1 --at $stop:Record=0 --at $stop:Play=1 --at $stop:Play=0 \
  --at $((stop + rate)):message=save:"$pattern" \
  --trace "$out/recorder-take.trace"

# The saved pattern, loaded through the File Name pin (resolved against --files), at Speed 7 (sqrt(2)^2:
# about twice as fast) and Speed 3 (about half as fast).
"$modhost" render "$recorder" -o "$out/recorder-faster.wav" --rate $rate --seconds 4 \
  --files "$out" --set "File Name=$(basename "$pattern")" --set "Start Rec on Move=0" --set Loop=1 --set Speed=7
"$modhost" render "$recorder" -o "$out/recorder-slower.wav" --rate $rate --seconds 8 \
  --files "$out" --set "File Name=$(basename "$pattern")" --set "Start Rec on Move=0" --set Loop=1 --set Speed=3

points=$(( ($(stat -c %s "$pattern") - 8) / 8 ))
echo "Recorded $points points (one every 442 samples) into $pattern"
echo "Channels of each WAV: X Out, Y Out, Rec Indicator (1 recording, 0.5 playing, 0 stopped)"
for f in "$out"/recorder-take.wav "$out"/recorder-faster.wav "$out"/recorder-slower.wav; do
  printf '%-44s %s\n' "$f" "$(sox "$f" -n stat 2>&1 | awk '/Length/ {printf "%s s", $NF}')"
done
echo "Pattern messages in the trace:"
grep -E 'MessageFromGui|MessageToGui' "$out/recorder-take.trace" || true
