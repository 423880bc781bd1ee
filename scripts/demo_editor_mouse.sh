#!/usr/bin/env bash
# The envelope editor edited with the mouse alone: modhost gui opens Korvelle's editor on the default
# shape, steps the status line's settings, drags nodes into an ADSR (one with Ctrl's fine steps), zooms
# with Shift, scrolls, fits the view with a second release on one pixel, paints the panel along the way
# and renders the envelope the audio object plays from what the editor sent.
# Usage: scripts/demo_editor_mouse.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=${1:?usage: demo_editor_mouse.sh BUILD_DIR OUT_DIR}
out=${2:?usage: demo_editor_mouse.sh BUILD_DIR OUT_DIR}
mkdir -p "$out"
modhost=$(realpath "$build/bin/modhost")
envelope=$(realpath "$build/plugins/Korvelle.so")

echo
echo "== Korvelle: editing the envelope with the mouse =="
script="$out/editor-mouse-session.txt"
cat > "$script" <<'SCRIPT'
# Panel 400 x 200: at zoom 1 a node at (x, y) lies at pixel (4x, 2y); the status line's fields are
# picked from y 170 to 199, "STAGES" at x 50-74, "SUS" at 86-110, "MOD" at 122-146.
paint editor-mouse-before.png
# "STAGES" five steps of 4 pixels down: 8 stages to 3.
down 60 180 left
move 60 190 left
move 60 200 left
up 60 200
# "SUS" one step up from none: stage 2 holds while the gate is on.
down 95 180 left
move 95 176 left
up 95 176
# "MOD" two steps up and three down: back to none (below stage 1).
down 130 180 left
move 130 176 left
move 130 172 left
move 130 184 left
up 130 184
# Node 1 to the top, 10 ms after the start: the attack.
down 40 196 left
move 4 -10 left
up 4 -10
# Node 2 to level 6 at 210 ms: the decay, and the sustain level. Painted during the drag: the readout.
down 80 196 left
move 84 76 left
paint editor-mouse-dragging.png
up 84 76
# Ctrl: 20 pixels move it as 2 pixels do, down to level 5.9.
down 84 78 left+ctrl
move 84 98 left+ctrl
up 84 98
# Node 3, after the sustain node and drawn 120 pixels (the sustain gap) right of its time: the release
# ends at 610 ms.
down 240 196 left
move 364 196 left
up 364 196
paint editor-mouse-edited.png
print End Seg
print Sustain Seg
print Modulated Seg
print nodes
print EnvParams
# Shift-drag 30 pixels right: 1% of the zoom a pixel; then a drag 60 pixels left scrolls the picture.
down 300 60 left+shift
move 310 60 left+shift
move 320 60 left+shift
move 330 60 left+shift
up 330 60
down 300 60 left
move 240 60 left
up 240 60
paint editor-mouse-zoomed.png
print Horiz Zoom
print Horiz Scroll Offset
# A second release on the pixel of the last one fits the envelope: zoom 80 / (last node's x + 30).
down 240 60 left
up 240 60
paint editor-mouse-fitted.png
print Horiz Zoom
print Horiz Scroll Offset
# The envelope the audio object plays: a gate of 0.6 s, a pause, then a short one released in the decay.
render 2205
pin Gate=1
render 26460
pin Gate=0
render 35280
pin Gate=1
render 4410
pin Gate=0
render 35280
SCRIPT
(cd "$out" && "$modhost" gui "$envelope" --size 400x200 --script editor-mouse-session.txt \
   -o editor-mouse-envelope.wav --trace editor-mouse-session.trace) | tee "$out/editor-mouse-values.txt"
echo "Panel before, during a drag, edited, zoomed and scrolled, fitted:"
for picture in before dragging edited zoomed fitted; do echo "  $out/editor-mouse-$picture.png"; done
echo "Envelope the audio object played from the edited shape: $out/editor-mouse-envelope.wav"
echo "Script and trace of the session: $script, $out/editor-mouse-session.trace"
