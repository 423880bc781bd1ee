#!/usr/bin/env bash
# The worked examples of docs/guide.md, command for command, written into build/guide/.
# Usage: scripts/guide_examples.sh [BUILD_DIR]   (default build/release; run scripts/demo.sh once first
# to build it). With --update-pictures the pictures are also copied to docs/guide/.
set -euo pipefail
cd "$(dirname "$0")/.."
update=0
[ "${1:-}" = --update-pictures ] && { update=1; shift; }
build=$(realpath "${1:-build/release}")
modhost="$build/bin/modhost"
plugins="$build/plugins"
out=build/guide
mkdir -p "$out"
cd "$out"

echo "== Korvelle: an ADSR drawn in the editor, played under a gate =="
cat > adsr-session.txt <<'SCRIPT'
# Nodes as (time in 100 ms units, level 0 to 10): attack 50 ms to 10, decay 250 ms to 4, release 350 ms.
pin nodes=(0,0)(0.5,10)(3,4)(6.5,0)(7.5,0)(8.5,0)(9.5,0)(10.5,0)(11.5,0)
pin End Seg=2
pin Sustain Seg=1
paint korvelle-panel.png
# Node 2, the sustain level, dragged from level 4 to level 5 (10 level units are the panel's 200 pixels).
down 120 120 left
move 120 100 left
paint korvelle-dragging.png
up 120 100
print EnvParams
render 4410
pin Gate=1
render 39690
pin Gate=0
render 22050
SCRIPT
"$modhost" gui "$plugins/Korvelle.so" --script adsr-session.txt -o korvelle-adsr.wav
"$modhost" plot korvelle-adsr.wav -o korvelle-adsr.png --names "Envelope Out"
# The same nodes at 48 kHz: the editor rebuilds EnvParams for the rate the audio object reports.
"$modhost" gui "$plugins/Korvelle.so" --script adsr-session.txt --rate 48000 -o korvelle-adsr-48k.wav

echo "== Sorbelin: a steady tone with the ensemble switched on and off, and a chord through it =="
sox -q -n -r 44100 -e floating-point -b 32 -c 1 tone.wav synth 3 sine 1000 vol 0.5
"$modhost" render "$plugins/Sorbelin.so" -o sorbelin-switched.wav --input Input=tone.wav \
  --at 33075:On/Off=1 --at 99225:On/Off=0 --plot sorbelin-switched.png
sox -q -n -r 44100 -e floating-point -b 32 -c 1 chord.wav \
  synth 3 sawtooth 220 sawtooth 277.18 sawtooth 329.63 remix - vol 0.5
"$modhost" render "$plugins/Sorbelin.so" -o sorbelin-detail.wav --input Input=chord.wav \
  --set On/Off=1 --length 2205 --plot sorbelin-detail.png

echo "== Miravent: a figure recorded and played back in a loop =="
sox -q -n -r 44100 -e floating-point -b 32 -c 1 x.wav synth 5 sine 1.5 vol 0.8
sox -q -n -r 44100 -e floating-point -b 32 -c 1 y.wav synth 5 sine 2 vol 0.8
"$modhost" render "$plugins/Miravent.so" -o miravent-take.wav --seconds 5 \
  --input "X In=x.wav" --input "Y In=y.wav" --set Loop=1 \
  --at 4410:Record=1 --at 4410:Record=0 --at 92610:Record=1 --at 92610:Record=0 \
  --at 92610:Play=1 --at 92610:Play=0 --at 180000:message=save:figure.qvw --plot miravent-take.png
"$modhost" render "$plugins/Miravent.so" -o miravent-faster.wav --seconds 3 \
  --set File\ Name=figure.qvw --set Loop=1 --set Speed=7 --plot miravent-faster.png

echo "Examples written to $out/"
if [ $update = 1 ]; then
  cp korvelle-panel.png korvelle-dragging.png korvelle-adsr.png sorbelin-switched.png sorbelin-detail.png miravent-take.png \
    miravent-faster.png ../../docs/guide/
  echo "Pictures copied to docs/guide/"
fi
