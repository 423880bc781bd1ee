#!/usr/bin/env bash
# The envelope editor's demonstration: modhost gui opens Korvelle's editor beside its audio object, gives
# it a shape of its own through the "nodes" pin, paints the panel to PNG, and renders the envelope the
# audio object plays from the "EnvParams" text the editor sent, under a gate.
# Usage: scripts/demo_editor.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=${1:?usage: demo_editor.sh BUILD_DIR OUT_DIR}
out=${2:?usage: demo_editor.sh BUILD_DIR OUT_DIR}
mkdir -p "$out"
modhost=$(realpath "$build/bin/modhost")
envelope=$(realpath "$build/plugins/Korvelle.so")

echo
echo "== Korvelle: the envelope editor =="
script="$out/editor-session.txt"
cat > "$script" <<'SCRIPT'
# Attack 50 ms to level 10, decay 250 ms to 4, sustain, release 350 ms to 0 (times in 100 ms units).
pin nodes=(0,0)(0.5,10)(3,4)(6.5,0)(7.5,0)(8.5,0)(9.5,0)(10.5,0)(11.5,0)
pin End Seg=2
pin Sustain Seg=1
paint editor-panel.png
print EnvParams
# A gate of 0.6 s, a pause, then a short one that releases during the decay.
render 2205
pin Gate=1
render 26460
pin Gate=0
render 35280
pin Gate=1
render 6615
pin Gate=0
render 35280
SCRIPT
(cd "$out" && "$modhost" gui "$envelope" --size 400x200 --script editor-session.txt \
   -o editor-envelope.wav --trace editor-session.trace) | tee "$out/editor-envparams.txt"
echo "Editor panel:                 $out/editor-panel.png"
echo "Envelope the audio object played from those texts: $out/editor-envelope.wav"
echo "Script and trace of the session: $script, $out/editor-session.trace"
