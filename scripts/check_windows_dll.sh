#!/usr/bin/env bash
# Checks a Windows deliverable: it exports getModuleProperties and makeModule and nothing else, and
# imports only DLLs that come with Windows (the compiler's runtime is linked in).
# Usage: scripts/check_windows_dll.sh FILE.dll
set -euo pipefail
dll=$1
dump=$(x86_64-w64-mingw32-objdump -p "$dll")
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk 'NR > 1 && NF { print $NF }' | sort |
          tr '\n' ' ')
if [ "$exports" != "getModuleProperties makeModule " ]; then
  echo "$dll: exports '$exports', not exactly getModuleProperties and makeModule" >&2
  exit 1
fi
system='^(kernel32|user32|gdi32|comdlg32|msvcrt|advapi32|ntdll)\.dll$'
imports=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$dump")
for import in $imports; do
  [[ $import =~ $system ]] || { echo "$dll: imports $import, which is not a system DLL" >&2; exit 1; }
done
echo "$dll: exports getModuleProperties and makeModule; imports $(tr '\n' ' ' <<<"$imports")"
