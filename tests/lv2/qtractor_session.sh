#!/usr/bin/env bash
# Writes a Qtractor session (the XML Qtractor 0.9 saves) with one track per plug-in named, each plug-in
# with a setting changed from its default: Sorbelin on an audio track with On/Off on, Korvelle on a MIDI
# track (its notes come in as MIDI) with Invert on and the ADSR shape, Miravent on an audio track with
# Speed 7. A plug-in's state goes in as Qtractor keeps it, lilv's Turtle under urn:qtractor:state#key;
# a config without a type is read as plain text, so no compression is needed on the way in.
# Usage: qtractor_session.sh FILE PLUGIN... (sorbelin, korvelle, miravent)
set -euo pipefail
file=$1
shift
korvelle=https://quorvanta.example/lv2/korvelle
miravent=https://morvane.example/lv2/miravent
sorbelin=https://morvane.example/lv2/sorbelin
# The nodes of Korvelle's ADSR preset.
adsr_nodes='(0.00000,0.00000)(0.10000,10.00000)(2.10000,6.00000)(5.10000,0.00000)(6.10000,0.00000)(7.10000,0.00000)(8.10000,0.00000)(9.10000,0.00000)(10.10000,0.00000)'

xml_text() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }

# track TYPE NAME URI PARAM-INDEX PARAM-NAME VALUE TURTLE-STATE
track() {
  cat <<EOF
  <track type="$1" name="$2">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <state>
    <mute>0</mute>
    <solo>0</solo>
    <record>0</record>
    <monitor>0</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <clips/>
   <plugins>
    <plugin type="LV2">
     <filename>$3</filename>
     <index>0</index>
     <label>$2</label>
     <activated>1</activated>
     <configs>
      <config key="urn:qtractor:state#key">$(printf '%s' "$7" | xml_text)</config>
     </configs>
     <params>
      <param index="$4" name="$5">$6</param>
     </params>
    </plugin>
   </plugins>
  </track>
EOF
}

# state URI SYMBOL VALUE [STATE-PROPERTIES]: lilv's state of a plug-in with one port value.
state() {
  printf '<urn:qtractor:state>\n\ta pset:Preset ;\n\tlv2:appliesTo <%s> ;\n' "$1"
  if [ -n "${4:-}" ]; then
    printf '\tlv2:port [ lv2:symbol "%s" ; pset:value %s ] ;\n\tstate:state [\n%s\n\t] .\n' "$2" "$3" "$4"
  else
    printf '\tlv2:port [ lv2:symbol "%s" ; pset:value %s ] .\n' "$2" "$3"
  fi
}

tracks=""
for plugin in "$@"; do
  case $plugin in
    sorbelin) tracks+=$(track audio Sorbelin "$sorbelin" 1 On/Off 1 "$(state "$sorbelin" on_off 1.0)") ;;
    korvelle)
      shape="		<$korvelle#nodes> \"$adsr_nodes\" ;
		<$korvelle#sustain_seg> \"1\"^^xsd:int ;
		<$korvelle#end_seg> \"2\"^^xsd:int"
      tracks+=$(track midi Korvelle "$korvelle" 3 Invert 1 "$(state "$korvelle" invert 1.0 "$shape")") ;;
    miravent) tracks+=$(track audio Miravent "$miravent" 4 Speed 7 "$(state "$miravent" speed 7.0)") ;;
    *) echo "qtractor_session.sh: unknown plug-in $plugin" >&2; exit 2 ;;
  esac
  tracks+=$'\n'
done

name=$(basename "$file" .qtr)
folder=$(cd "$(dirname "$file")" && pwd)
cat >"$file" <<EOF
<!DOCTYPE qtractorSession>
<session version="Qtractor 0.9.31" name="$name">
 <properties>
  <directory>$folder</directory>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <tracks>
$tracks </tracks>
</session>
EOF
