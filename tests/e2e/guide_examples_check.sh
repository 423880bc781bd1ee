#!/usr/bin/env bash
# The documents' commands, run as written.
#   guide_examples_check.sh GUIDE BIN_DIR SCRATCH
#     every command of docs/guide.md after its first block (the build) in a scratch folder, with the built
#     modhost first on PATH; each picture the guide shows must be made.
#   guide_examples_check.sh --docs BUILD_DIR SCRATCH SANITIZED DOC...
#     every command of each document's sh blocks, from a scratch folder that stands for a fresh clone
#     (its build/release is BUILD_DIR), with the build's programs first on PATH and HOME in the scratch
#     folder. Builds, benchmarks and jalv (it needs a running JACK server: the JACK tests run its
#     commands) are left out and listed.
set -euo pipefail

# The commands of the ```sh blocks of a Markdown file, continuation lines joined; with `from` > 1 only
# the blocks from that one on. Lines that show what a command prints are left out.
commands_of() {
  awk -v from="${2:-1}" '/^```sh$/ { inside = 1; blocks++; next } /^```$/ { inside = 0; next }
       inside && blocks >= from && !/^EnvParams=/' "$1" |
    awk '{ if (joined != "") $0 = joined $0; if (sub(/\\$/, "")) { joined = $0; next } joined = ""; print }'
}

if [ "${1:-}" = --docs ]; then
  build=$(cd "$2" && pwd) scratch=$3 sanitized=$4
  shift 4
  status=0
  for doc in "$@"; do
    name=$(basename "$doc" .md)
    root="$scratch/$name"
    rm -rf "$root" && mkdir -p "$root/build" "$root/home" && ln -s "$build" "$root/build/release"
    : >"$root/commands.sh"
    while IFS= read -r line; do
      case "${line#"${line%%[![:space:]]*}"}" in
        "" | \#*) ;;
        "cmake --workflow"* | scripts/* | build/release/bin/* | jalv*)
          echo "left out: $line" >>"$root/left-out.txt" ;;
        *) printf '%s\n' "$line" >>"$root/commands.sh" ;;
      esac
    done < <(commands_of "$doc")
    preload=()
    if [ "$sanitized" = ON ]; then
      # The plug-ins and modhost of a sanitized build need the sanitizer runtime first in every client.
      preload=(env "LD_PRELOAD=$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
               ASAN_OPTIONS=detect_leaks=0)
    fi
    if ! (cd "$root" && env -u LV2_PATH -u MODHOST_PATH HOME="$root/home" PATH="$build/bin:$PATH" \
          "${preload[@]}" bash -e commands.sh >output.txt 2>&1); then
      cat "$root/output.txt"
      echo "a command of $doc failed" >&2
      status=1
    fi
    echo "$doc: $(grep -c . "$root/commands.sh") commands run, $(cat "$root/left-out.txt" 2>/dev/null | wc -l) left out"
  done
  # What the texts say the commands do.
  for file in README/wet.wav README/wet.flac README/gates.png README/adsr.png lv2/wet.wav modhost/wet.flac \
              modhost/panel.png modhost/out.wav \
              lv2/home/.local/lib/lv2/Korvelle.lv2/manifest.ttl; do
    [ -s "$scratch/$file" ] || { echo "the commands made no $file" >&2; status=1; }
  done
  grep -q '^EnvParams=1.,2.267574e-003,0.6,-4.535147e-005,0.,-3.401361e-005,0.,0,' "$scratch/modhost/output.txt" ||
    { echo "the example session printed other EnvParams than docs/modhost.md shows" >&2; status=1; }
  for uri in https://quorvanta.example/lv2/korvelle https://morvane.example/lv2/miravent \
             https://morvane.example/lv2/sorbelin; do
    grep -qx "$uri" "$scratch/lv2/output.txt" || { echo "lv2ls did not list $uri" >&2; status=1; }
  done
  exit $status
fi

guide=$1 bin=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch"
export PATH="$bin:$PATH"
unset MODHOST_PATH
commands_of "$guide" 2 > commands.sh
bash -e commands.sh > output.txt 2>&1 || { cat output.txt; echo "a command of the guide failed" >&2; exit 1; }
missing=0
for picture in $(grep -o '](guide/[a-z0-9-]*\.png)' "$guide" | sed 's|](guide/||; s|)||'); do
  [ -s "$picture" ] || { echo "the guide shows $picture, which its commands did not make" >&2; missing=1; }
done
grep -q '^EnvParams=1.,4.166667e-004,0.5,' output.txt || { echo "the 48 kHz EnvParams differ from the guide's" >&2; missing=1; }
exit $missing
