#!/usr/bin/env bash
# Runs every command of docs/guide.md after its first block (the build) in a scratch folder, with the
# built modhost first on PATH, and checks that each picture the guide shows was made.
# Usage: guide_examples_check.sh GUIDE BIN_DIR SCRATCH
set -euo pipefail
guide=$1 bin=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch"
export PATH="$bin:$PATH"
unset MODHOST_PATH
# The command blocks; lines that show what a command prints are left out.
awk '/^```sh$/ { inside = 1; blocks++; next } /^```$/ { inside = 0; next }
     inside && blocks > 1 && !/^EnvParams=/' "$guide" > commands.sh
bash -e commands.sh > output.txt 2>&1 || { cat output.txt; echo "a command of the guide failed" >&2; exit 1; }
missing=0
for picture in $(grep -o '](guide/[a-z0-9-]*\.png)' "$guide" | sed 's|](guide/||; s|)||'); do
  [ -s "$picture" ] || { echo "the guide shows $picture, which its commands did not make" >&2; missing=1; }
done
grep -q '^EnvParams=1.,4.166667e-004,0.5,' output.txt || { echo "the 48 kHz EnvParams differ from the guide's" >&2; missing=1; }
exit $missing
