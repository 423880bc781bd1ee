#!/usr/bin/env bash
# modhost.exe under wine with file names the ANSI code page cannot spell (in the module's folder, the
# output, an input, a missing file named in an error) and with crafted WAV inputs whose chunk sizes run
# past the file's end: names kept whole, crafted files refused with status 2 and never a hang.
# Usage: modhost_exe_files_check.sh WINE MODHOST_EXE SORBELIN_DLL
set -euo pipefail
wine=$1 modhost=$2 sorbelin=$3
# wine hands programs the UTF-16 of the names in the locale's UTF-8.
export LC_ALL=C.UTF-8 WINEDEBUG=-all
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
mkdir "Modüle-Ω"
cp "$sorbelin" "Modüle-Ω/Sorbelin.dll"
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { timeout 60 "$wine" "$modhost" "$@" >out.txt 2>err.txt; }

run render "Modüle-Ω/Sorbelin.dll" --length 100 -o "Ω-Welle.wav" || fail "render into Ω-Welle.wav: $(cat err.txt)"
[ -s "Ω-Welle.wav" ] || fail "no Ω-Welle.wav"
run render "Modüle-Ω/Sorbelin.dll" --input "Input=Ω-Welle.wav" --set On/Off=1 -o "日本.wav" ||
  fail "render from Ω-Welle.wav into 日本.wav: $(cat err.txt)"
[ -s "日本.wav" ] || fail "no 日本.wav"
# The listing goes into a variable: a file made by the redirection of a pipeline may or may not be listed.
names=$(ls -A | sort)
[ "$names" = "$(printf '%s\n' Modüle-Ω err.txt out.txt Ω-Welle.wav 日本.wav | sort)" ] ||
  fail "the folder holds: $(tr '\n' ' ' <<<"$names")"

status=0
run render "Modüle-Ω/Sorbelin.dll" --input "Input=missing-日本.wav" -o x.wav || status=$?
[ "$status" = 2 ] || fail "a missing input gave status $status"
grep -qF "cannot read audio file 'missing-日本.wav'" err.txt || fail "the missing input is named as: $(cat err.txt)"

# A check of validate in a child modhost.exe, which gets the module's name on its own command line.
run validate "Modüle-Ω/Sorbelin.dll" --only "audio description" || fail "validate: $(cat out.txt err.txt)"

# RIFF header, then one chunk claiming 2^31, 2^32 - 8, 2^32 - 1 or 2^31 - 1 bytes: 20 bytes in all. As a
# 32-bit long the first three are negative, and 2^32 - 8 seeks back onto the chunk's own head.
for size in '\x00\x00\x00\x80' '\xf8\xff\xff\xff' '\xff\xff\xff\xff' '\xff\xff\xff\x7f'; do
  for tag in 'JUNK' 'fmt '; do
    printf "RIFF\\x0c\\x00\\x00\\x00WAVE$tag$size" >crafted.wav
    status=0
    run render "Modüle-Ω/Sorbelin.dll" --input Input=crafted.wav -o y.wav || status=$?
    [ "$status" = 2 ] || fail "chunk '$tag' of size $size: status $status (124: it hung)"
    grep -qF "cannot read audio file 'crafted.wav': a chunk of the WAV file runs past the end of the file" err.txt ||
      fail "chunk '$tag' of size $size: $(cat err.txt)"
  done
done
[ ! -e y.wav ] || fail "a refused input left y.wav"
echo "modhost.exe keeps names whole and refuses crafted chunk sizes"
