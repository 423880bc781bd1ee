#!/usr/bin/env bash
# Envelope and pattern files through the file dialogs: modhost gui edits an envelope in Korvelle's editor,
# saves it with the Save button (a first choice in a missing folder shows the error box and the dialog
# again), loads it into a fresh instance with Load, paints both panels and renders both envelopes; then
# Miravent's GUI object saves a recorded figure and opens it again, and the audio object plays it.
# Usage: scripts/demo_editor_files.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=${1:?usage: demo_editor_files.sh BUILD_DIR OUT_DIR}
out=${2:?usage: demo_editor_files.sh BUILD_DIR OUT_DIR}
mkdir -p "$out"
out=$(realpath "$out")
modhost=$(realpath "$build/bin/modhost")
envelope=$(realpath "$build/plugins/Korvelle.so")
recorder=$(realpath "$build/plugins/Miravent.so")
rm -f "$out/files-shape.qv8" "$out/files-figure.qvw"

echo
echo "== Korvelle: an envelope saved through the Save dialog and loaded into a fresh editor =="
cat > "$out/files-save-session.txt" <<'SCRIPT'
# A slow attack to level 10, a decay to 5, a sustain, a release in two steps (times in 100 ms units).
pin nodes=(0,0)(1.5,10)(3.5,5)(7.5,2)(10,0)(11,0)(12,0)(13,0)(14,0)
pin End Seg=3
pin Sustain Seg=1
paint files-saved-panel.png
# The first choice lies in a folder that does not exist: the box shows, the dialog opens again.
dialog no-such-folder/files-shape
dialog files-shape
pin Save=1
pin Save=0
print File Name
print EnvParams
render 2205
pin Gate=1
render 33075
pin Gate=0
render 33075
SCRIPT
cat > "$out/files-load-session.txt" <<'SCRIPT'
paint files-before-load-panel.png
dialog files-shape.qv8
pin Load=1
pin Load=0
print File Name
print EnvParams
paint files-loaded-panel.png
render 2205
pin Gate=1
render 33075
pin Gate=0
render 33075
SCRIPT
(cd "$out" && "$modhost" gui "$envelope" --files "$out" --script files-save-session.txt \
   -o files-saved.wav --trace files-save-session.trace)
(cd "$out" && "$modhost" gui "$envelope" --files "$out" --script files-load-session.txt \
   -o files-loaded.wav --trace files-load-session.trace)
echo "Saved shape: $out/files-shape.qv8 ($(stat -c %s "$out/files-shape.qv8") bytes)"
if cmp -s "$out/files-saved.wav" "$out/files-loaded.wav"; then
  echo "The fresh editor's envelope plays sample for sample as the one saved: files-saved.wav = files-loaded.wav"
else
  echo "The loaded envelope differs from the saved one" >&2
  exit 1
fi
echo "Panels: files-saved-panel.png (edited), files-before-load-panel.png (fresh), files-loaded-panel.png"
echo "Dialogs in the traces:"
grep -hE 'gui (Save|Open)FileDialog|gui MessageBox' "$out/files-save-session.trace" "$out/files-load-session.trace" |
  sed -E 's/ filter="[^"]*"//'

echo
echo "== Miravent: a recorded figure saved and opened through its GUI object's dialogs =="
cat > "$out/files-recorder-session.txt" <<'SCRIPT'
# Record a square figure, one corner every 0.1 s, then rest.
pin Start Rec on Move=0
pin Loop=1
pin Record=1
pin Record=0
pin X In=0.5
pin Y In=0.5
render 4410
pin X In=-0.5
render 4410
pin Y In=-0.5
render 4410
pin X In=0.5
render 4410
pin Y In=0.5
render 4410
# Save: the first choice cannot be created (File error box, no new dialog); the second press saves.
dialog no-such-folder/files-figure
pin Save=1
pin Save=0
dialog files-figure
pin Save=1
pin Save=0
# Open it again: File Name is emptied (the pattern cleared), then named, and the audio object plays it.
dialog files-figure.qvw
pin File Open Dlg=1
pin File Open Dlg=0
print File Name
render 44100
SCRIPT
(cd "$out" && "$modhost" gui "$recorder" --files "$out" --script files-recorder-session.txt \
   -o files-figure-played.wav --trace files-recorder-session.trace)
echo "Pattern file: $out/files-figure.qvw ($(stat -c %s "$out/files-figure.qvw") bytes);" \
  "played back in files-figure-played.wav (X Out, Y Out, Rec Indicator)"
grep -hE 'gui (Save|Open)FileDialog|gui MessageBox|MessageToGui id=(file|uerr|rdon)' \
  "$out/files-recorder-session.trace" | sed -E 's/ filter="[^"]*"//'
