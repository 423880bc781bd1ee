#!/usr/bin/env bash
# The bundles through the Debian LV2 tools: lv2_validate and sord_validate against the LV2 schemas, lv2info,
# and lv2apply on a WAV file against modhost render of the same input.
# Usage: lv2_tools_test.sh CHECK BUILD_DIR [SANITIZED]   (CHECK: validate, info, apply)
set -euo pipefail
check=$1
build=$(cd "$2" && pwd)
sanitized=${3:-OFF}
# shellcheck source=SCRIPTDIR/script_support.sh
source "$(dirname "$0")/script_support.sh"
export LV2_PATH=$build/lv2
make_work_folder lv2tools
trap 'rm -rf "$work"' EXIT

# Plug-ins built with the sanitizers need their runtime loaded first in a client built without them.
client_env=()
if [ "$sanitized" = ON ]; then
  client_env=(env "LD_PRELOAD=$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
              ASAN_OPTIONS=detect_leaks=0)
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

case $check in
  validate)
    schemas=$(find /usr/lib/lv2 -name '*.ttl')
    for bundle in "$build"/lv2/*.lv2; do
      out=$(lv2_validate "$bundle"/*.ttl 2>&1) || fail "lv2_validate $bundle: $out"
      grep -q "Found 0 errors" <<<"$out" || fail "lv2_validate $bundle: $out"
      # shellcheck disable=SC2086
      out=$(sord_validate $schemas "$bundle"/*.ttl 2>&1) || fail "sord_validate $bundle: $out"
      grep -q "Found 0 errors" <<<"$out" || fail "sord_validate $bundle: $out"
      echo "valid: $bundle"
    done
    ;;
  info)
    expect() {  # URI then port symbols that must be listed
      local uri=$1; shift
      out=$(lv2info "$uri" 2>&1) || fail "lv2info $uri: $out"
      for symbol in "$@"; do grep -q "Symbol: *$symbol\$" <<<"$out" || fail "lv2info $uri lists no port $symbol"; done
    }
    expect https://quorvanta.example/lv2/korvelle gate modulation modulation_type invert amp_mod envelope_out control notify
    expect https://morvane.example/lv2/miravent x_in y_in record play speed start_rec_on_move beats_to_stop start_adj \
      end_adj loop save x_out y_out rec_indicator control notify
    expect https://morvane.example/lv2/sorbelin input on_off output
    # grep reads to the end (no -q): an early exit would end the writer with SIGPIPE, which pipefail counts.
    lv2info https://quorvanta.example/lv2/korvelle | grep "Rhythmic gate" >/dev/null || fail "Korvelle's presets are not listed"
    # lv2info does not list parameters: the Turtle itself must declare File Name a writable path.
    sordi "$build/lv2/Miravent.lv2/miravent_lv2.ttl" 2>/dev/null |
      grep '<https://morvane.example/lv2/miravent> <http://lv2plug.in/ns/ext/patch#writable> <https://morvane.example/lv2/miravent#file_name>' >/dev/null ||
      fail "Miravent's File Name is no writable parameter"
    sordi "$build/lv2/Miravent.lv2/miravent_lv2.ttl" 2>/dev/null |
      grep '<https://morvane.example/lv2/miravent#file_name> <http://www.w3.org/2000/01/rdf-schema#range> <http://lv2plug.in/ns/ext/atom#Path>' >/dev/null ||
      fail "Miravent's File Name is no path"
    ;;
  apply)
    sox -n -r 44100 -c 1 -b 32 -e floating-point "$work/in.wav" synth 1.5 whitenoise vol 0.5
    for on in 0 1; do
      "${client_env[@]}" lv2apply -i "$work/in.wav" -o "$work/lv2.wav" -c on_off $on https://morvane.example/lv2/sorbelin \
        2>"$work/err" || fail "lv2apply: $(cat "$work/err")"
      "$build/bin/modhost" render "$build/plugins/Sorbelin.so" -o "$work/modhost.wav" --input "Input=$work/in.wav" \
        --set "On/Off=$on" --block 1024
      sox "$work/lv2.wav" -t f32 "$work/lv2.raw" 2>/dev/null
      sox "$work/modhost.wav" -t f32 "$work/modhost.raw" 2>/dev/null
      cmp -s "$work/lv2.raw" "$work/modhost.raw" || fail "lv2apply with On/Off $on differs from modhost render"
      [ "$(stat -c %s "$work/lv2.raw")" -eq $((4 * 66150)) ] || fail "lv2apply wrote a render of the wrong length"
    done
    sox "$work/in.wav" -t f32 "$work/in.raw" 2>/dev/null
    cmp -s "$work/in.raw" "$work/lv2.raw" && fail "the ensemble left its input unchanged"
    echo "lv2apply renders equal modhost's"
    ;;
  *) fail "unknown check $check" ;;
esac
