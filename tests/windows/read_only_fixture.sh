#!/bin/sh
# Makes (setup) or removes (cleanup) FOLDER with a file and a folder that refuse writes even to root,
# for the Windows tests under wine: wine keeps the read-only attribute in the permission bits, which root
# passes by, so the immutable flag does the refusing where it can, the permission bits elsewhere. Beside
# them, link.qv8 is a symbolic link to target.qv8 (holding "old"), which Windows programs cannot make.
# Usage: read_only_fixture.sh setup|cleanup FOLDER
set -eu
folder=$2
unlock() { chattr -i "$folder/locked.qv8" "$folder/locked" 2>/dev/null || true; chmod -R u+w "$folder" 2>/dev/null || true; }
case $1 in
  setup)
    [ -d "$folder" ] && unlock && rm -rf "$folder"
    mkdir -p "$folder/locked"
    printf 'kept' >"$folder/locked.qv8"
    printf 'old' >"$folder/target.qv8"
    ln -s target.qv8 "$folder/link.qv8"
    chattr +i "$folder/locked.qv8" "$folder/locked" 2>/dev/null || chmod a-w "$folder/locked.qv8" "$folder/locked"
    ;;
  cleanup)
    [ -d "$folder" ] && unlock && rm -rf "$folder"
    ;;
esac
