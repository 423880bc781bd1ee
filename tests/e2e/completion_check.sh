#!/usr/bin/env bash
# modhost's bash completion, as bash-completion loads it: the words it offers for a few partial command
# lines (commands, options from each command's help, module names from 'modhost list', input pin names
# from 'modhost info', after --set and --at SAMPLE:).
# Usage: completion_check.sh MODHOST COMPLETION_SCRIPT
set -uo pipefail
modhost=$1 script=$2
# The completion runs 'modhost' as typed: the built one comes first on PATH.
PATH=$(dirname "$modhost"):$PATH
source /usr/share/bash-completion/bash_completion
source "$script"
failures=0
# Completes LINE as bash would at its end; prints the offered words, one a line.
offered() {
  COMP_LINE=$1 COMP_POINT=${#1}
  read -ra COMP_WORDS <<<"$COMP_LINE"
  [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _modhost
  printf '%s\n' "${COMPREPLY[@]}"
}
expect() {
  local line=$1 want=$2 got
  got=$(offered "$line" | sort | tr '\n' ' ')
  if [ "$got" != "$want " ]; then
    echo "FAIL: '$line' offers '$got', expected '$want '" >&2
    failures=$((failures + 1))
  fi
}
expect "modhost " "--help --version gui help info list plot render validate"
expect "modhost re" "render"
expect "modhost help va" "validate"
expect "modhost render --pl" "--plot"
expect "modhost validate Sorbelin --ex" "--exclude"
expect "modhost info Kor" "Korvelle"
expect "modhost render Korvelle --set Sus" 'Sustain\ Seg='
expect "modhost render Korvelle --set Env" "EnvParams="
expect "modhost render Miravent --at 4410:Rec" "4410:Record="
expect "modhost gui Sorbelin --set On" "On/Off="
[ "$failures" = 0 ] && echo "the completion offers the expected words"
exit "$failures"
