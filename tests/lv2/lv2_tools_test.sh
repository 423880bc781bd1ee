#!/usr/bin/env bash
# The bundles through the Debian LV2 tools: lv2_validate (sord_validate against the LV2 schemas), lv2info,
# and lv2apply on WAV files against modhost render of the same inputs (every plug-in: all of their signal
# ports are audio ports).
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
    # Against the schema bundles lv2-dev installs only, the list lv2_validate passes to sord_validate:
    # the other bundles in the system's LV2 folder are no schemas, and their faults are not ours.
    for bundle in "$build"/lv2/*.lv2; do
      out=$(lv2_validate "$bundle"/*.ttl 2>&1) || fail "lv2_validate $bundle: $out"
      grep -q "Found 0 errors" <<<"$out" || fail "lv2_validate $bundle: $out"
      echo "valid: $bundle"
    done
    ;;
  info)
    # Port symbols with their data type, in port order: every signal an audio port (Ardour and other
    # DAWs load no plug-in with CV ports), the controls control ports, the events atom ports.
    ports() {
      local out
      out=$(lv2info "$1" 2>&1) || fail "lv2info $1: $out"
      awk '/^\tPort [0-9]+:$/ { kind = "" }
           /lv2core#(Audio|CV|Control)Port$|atom#AtomPort$/ { kind = $NF; sub(/.*#/, "", kind) }
           /^\t\tSymbol:/ { printf "%s%s:%s", sep, $2, kind; sep = " " }' <<<"$out"
    }
    expect() {  # URI, then symbol:type of every port
      local uri=$1; shift
      local got
      got=$(ports "$uri")
      [ "$got" = "$*" ] || fail "lv2info $uri lists the ports
  $got
instead of
  $*"
    }
    expect https://quorvanta.example/lv2/korvelle gate:AudioPort modulation:AudioPort modulation_type:ControlPort \
      invert:ControlPort amp_mod:ControlPort envelope_out:AudioPort control:AtomPort notify:AtomPort
    expect https://morvane.example/lv2/miravent x_in:AudioPort y_in:AudioPort record:ControlPort play:ControlPort \
      speed:ControlPort start_rec_on_move:ControlPort beats_to_stop:ControlPort start_adj:ControlPort \
      end_adj:ControlPort loop:ControlPort save:ControlPort x_out:AudioPort y_out:AudioPort \
      rec_indicator:AudioPort control:AtomPort notify:AtomPort
    expect https://morvane.example/lv2/sorbelin input:AudioPort on_off:ControlPort output:AudioPort
    # grep reads to the end (no -q): an early exit would end the writer with SIGPIPE, which pipefail counts.
    lv2info https://quorvanta.example/lv2/korvelle | grep "Rhythmic gate" >/dev/null || fail "Korvelle's presets are not listed"
    # lv2info does not list parameters: the Turtle itself must declare File Name a writable path.
    sordi "$build/lv2/Miravent.lv2/miravent_lv2.ttl" 2>/dev/null |
      grep '<https://morvane.example/lv2/miravent> <http://lv2plug.in/ns/ext/patch#writable> <https://morvane.example/lv2/miravent#file_name>' >/dev/null ||
      fail "Miravent's File Name is no writable parameter"
    sordi "$build/lv2/Miravent.lv2/miravent_lv2.ttl" 2>/dev/null |
      grep '<https://morvane.example/lv2/miravent#file_name> <http://www.w3.org/2000/01/rdf-schema#range> <http://lv2plug.in/ns/ext/atom#Path>' >/dev/null ||
      fail "Miravent's File Name is no path"
    # Both atom ports ask for room for the longest text's announcement (Qtractor gives 1024 bytes otherwise).
    for plugin in Korvelle:korvelle Miravent:miravent; do
      sizes=$(sordi "$build/lv2/${plugin%%:*}.lv2/${plugin#*:}_lv2.ttl" 2>/dev/null |
        grep -c '<http://lv2plug.in/ns/ext/resize-port#minimumSize> "32768"^^<http://www.w3.org/2001/XMLSchema#integer>' || true)
      [ "$sizes" = 2 ] || fail "${plugin%%:*}'s control and notify ports do not ask for 32768 bytes (rsz:minimumSize)"
    done
    ;;
  apply)
    # lv2apply runs one sample at a time, with no features and the event ports left unconnected; each
    # render must equal modhost's of the same inputs and settings, sample for sample.
    # Usage: same_as_modhost WAV "LV2APPLY CONTROLS" URI MODULE MODHOST-ARGS...
    same_as_modhost() {
      local in=$1 controls=$2 uri=$3 module=$4; shift 4
      # shellcheck disable=SC2086
      "${client_env[@]}" lv2apply -i "$in" -o "$work/lv2.wav" $controls "$uri" 2>"$work/err" ||
        fail "lv2apply $controls $uri: $(cat "$work/err")"
      "$build/bin/modhost" render "$build/plugins/$module.so" -o "$work/modhost.wav" --block 1024 "$@" \
        2>"$work/err" || fail "modhost render $module: $(cat "$work/err")"
      sox "$work/lv2.wav" -t f32 "$work/lv2.raw" 2>/dev/null
      sox "$work/modhost.wav" -t f32 "$work/modhost.raw" 2>/dev/null
      cmp -s "$work/lv2.raw" "$work/modhost.raw" || fail "lv2apply $controls $uri differs from modhost render"
      [ "$(stat -c %s "$work/lv2.raw")" -eq $((4 * 66150 * $(soxi -c "$work/lv2.wav" 2>/dev/null))) ] ||
        fail "lv2apply $uri wrote a render of the wrong length"
    }
    sox -n -r 44100 -c 1 -b 32 -e floating-point "$work/in.wav" synth 1.5 whitenoise vol 0.5
    for on in 0 1; do
      same_as_modhost "$work/in.wav" "-c on_off $on" https://morvane.example/lv2/sorbelin Sorbelin \
        --input "Input=$work/in.wav" --set "On/Off=$on"
    done
    sox "$work/in.wav" -t f32 "$work/in.raw" 2>/dev/null
    cmp -s "$work/in.raw" "$work/lv2.raw" && fail "the ensemble left its input unchanged"
    # Two signals for the modules' two audio inputs: a square gate and a slow sine (Korvelle), X and Y.
    sox -n -r 44100 -c 2 -b 32 -e floating-point "$work/in2.wav" synth 1.5 square 3 sine 5
    # The plug-in starts on the shape of its default state (the ADSR preset); modhost gets the same shape,
    # its stage text derived by the module's editor.
    nodes=$(sed -n 's/.*korvelle#nodes> "\(.*\)" ;$/\1/p' "$build/lv2/Korvelle.lv2/korvelle_lv2.ttl" | head -1)
    [ -n "$nodes" ] || fail "Korvelle's Turtle declares no default shape"
    printf 'print EnvParams\n' >"$work/print.txt"
    envparams=$("$build/bin/modhost" gui "$build/plugins/Korvelle.so" --restore --set "nodes=$nodes" \
      --set "Sustain Seg=1" --set "End Seg=2" --script "$work/print.txt" | sed -n 's/^EnvParams=//p')
    [ -n "$envparams" ] || fail "modhost gave no stage text for the default shape"
    for invert in 0 1; do
      same_as_modhost "$work/in2.wav" "-c invert $invert" https://quorvanta.example/lv2/korvelle Korvelle \
        --input "Gate=$work/in2.wav:0" --input "Modulation=$work/in2.wav:1" --set "Invert=$invert" \
        --set "EnvParams=$envparams" --set "Sustain Seg=1" --set "End Seg=2"
      cp "$work/lv2.raw" "$work/korvelle-$invert.raw"
    done
    cmp -s "$work/korvelle-0.raw" "$work/korvelle-1.raw" && fail "Korvelle's Invert changed nothing"
    # Miravent starts recording when its inputs move: Rec Indicator (the third channel) comes on.
    same_as_modhost "$work/in2.wav" "-c start_rec_on_move 1" https://morvane.example/lv2/miravent Miravent \
      --input "X In=$work/in2.wav:0" --input "Y In=$work/in2.wav:1" --set "Start Rec on Move=1"
    [ "$(sox "$work/lv2.wav" -n remix 3 stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')" != 0.000000 ] ||
      fail "Miravent's Rec Indicator stayed off while its inputs moved"
    echo "lv2apply renders of Sorbelin, Korvelle and Miravent equal modhost's"
    ;;
  *) fail "unknown check $check" ;;
esac
