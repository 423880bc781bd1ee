// Turtle for the manifest, the plug-in and its presets.
#include "ttl_writer.h"

#include <charconv>
#include <cstring>
#include <sstream>

#include "event_room.h"

namespace lv2adapter {

namespace {

// Turns a module's pins, port layout and profile into the Turtle text of an LV2 bundle, held in
// memory as three strings. writeBundle drives it: the manifest comes first, then the plug-in's
// description with its state keys, groups and ports, then the presets if the profile has any. The
// small helpers above it turn single values into Turtle terms, and both the places that define a
// URI and those that refer to it build it the same way, so the names agree across the texts. Each
// text starts with this prefix block, since a Turtle document must declare the prefixes it uses.
// Nothing is kept between calls.
const char* prefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A Turtle string literal, with the escapes the grammar needs.
std::string quoted(const std::string& text) {
    // Quotes, backslashes and line breaks would end or break a short Turtle string, so they are
    // escaped; other bytes pass through unchanged, which keeps UTF-8 text intact. A name such as
    // a"b comes out as "a\"b", with the surrounding quotes included.
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// A decimal literal that reads back as the same float.
std::string number(float value) {
    // to_chars gives the shortest text that reads back as the same float and ignores the locale,
    // so no decimal comma can slip in. It writes no terminating null, hence the string built from
    // the two pointers. 64 bytes is more than the shortest form of a float can need.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::string s(text, result.ptr);
    // 10.0f comes out as "10", which Turtle would read as an integer, so it becomes "10.0".
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    // A bare exponent would make the literal an xsd:double, so 0.00001f, which to_chars writes as
    // 1e-05, becomes "1e-05"^^xsd:float.
    if (s.find('e') != std::string::npos) return quoted(s) + "^^xsd:float";
    return s;
}

// The pin index selects the key, and the result carries its angle brackets. The UI maps the same
// profile URI, "#" and key to find a pin's values, so a change of this form must be made there
// too.
std::string pinUri(const ModuleProfile& profile, const PortLayout& layout, int32_t pin) {
    return "<" + std::string(profile.uri) + "#" + layout.keys[static_cast<size_t>(pin)] + ">";
}

// The null test must come first: a profile without a path pin leaves pathPin null, and comparing a
// string with a null pointer is undefined.
bool isPathPin(const ModuleProfile& profile, const ModulePin& pin) {
    return profile.pathPin != nullptr && pin.name == profile.pathPin;
}

// Looks the pin's index up in the layout's parameter list. The answer decides both how a state key
// is typed and whether the plug-in announces it as writable.
bool isParameter(const ModulePin& pin, const PortLayout& layout) {
    for (int32_t p : layout.parameters)
        if (p == pin.index) return true;
    return false;
}

// The path test comes before the kind, because a path pin would otherwise be given the range of
// its kind, such as atom:String for text. Kinds without a case of their own are declared as
// atom:Int.
std::string parameterRange(const ModuleProfile& profile, const ModulePin& pin) {
    if (isPathPin(profile, pin)) return "atom:Path";
    switch (pin.kind) {
        case SE_KIND_TEXT:
            return "atom:String";
        case SE_KIND_FLOAT:
            return "atom:Float";
        case SE_KIND_BOOL:
            return "atom:Bool";
        default:
            return "atom:Int";
    }
}

// Writes one port as a blank node and leaves out the separator after the closing bracket, which
// the caller adds because only it knows whether another port follows.
void writePort(std::ostringstream& out, const Port& port, const ModuleProfile& profile, bool midiGate) {
    out << "    [\n";
    const char* direction = port.input ? "lv2:InputPort" : "lv2:OutputPort";
    switch (port.type) {
        case PortType::audio:
            out << "        a " << direction << " , lv2:AudioPort ;\n";
            break;
        case PortType::control:
            out << "        a " << direction << " , lv2:ControlPort ;\n";
            break;
        case PortType::atomIn:
        case PortType::atomOut:
            out << "        a " << direction << " , atom:AtomPort ;\n"
                << "        atom:bufferType atom:Sequence ;\n"
                << "        lv2:designation lv2:control ;\n"
                // Events are an addition: hosts that offer only audio and controls (lv2apply) run it too.
                << "        lv2:portProperty lv2:connectionOptional ;\n"
                // Hosts give event buffers of their own size unless asked (Qtractor: 1024 bytes).
                << "        rsz:minimumSize " << eventPortMinimumSize << " ;\n";
            // Only the input takes transport positions, and it claims MIDI only when the profile
            // names a MIDI gate pin.
            if (port.type == PortType::atomIn) {
                out << "        atom:supports patch:Message";
                if (midiGate) out << " , midi:MidiEvent";
                out << " , time:Position ;\n";
            } else {
                out << "        atom:supports patch:Message ;\n";
            }
            break;
    }
    // From here on no statement ends itself: each optional one below begins with " ;", so
    // whichever comes last can be followed directly by the bracket.
    out << "        lv2:index " << port.index << " ;\n"
        << "        lv2:symbol " << quoted(port.symbol) << " ;\n"
        << "        lv2:name " << quoted(port.name);
    // Defaults and ranges belong to control ports alone, and an output has no default because the
    // plug-in sets its value.
    if (port.type == PortType::control) {
        if (port.input) out << " ;\n        lv2:default " << number(port.defaultValue);
        if (port.ranged)
            out << " ;\n        lv2:minimum " << number(port.minimum) << " ;\n        lv2:maximum "
                << number(port.maximum);
    }
    // Repeating lv2:portProperty adds values rather than replacing them, so a port can be both
    // integer and enumeration.
    if (port.integer) out << " ;\n        lv2:portProperty lv2:integer";
    if (port.enumeration) out << " ;\n        lv2:portProperty lv2:enumeration";
    if (port.toggled) out << " ;\n        lv2:portProperty lv2:toggled";
    if (port.trigger) out << " ;\n        lv2:portProperty pprops:trigger";
    if (port.unit != nullptr) out << " ;\n        units:unit units:" << port.unit;
    // Must match the group subject that writeBundle defines: Miravent's "xy_in" gives #group_xy_in
    // in both places.
    if (port.group != nullptr)
        out << " ;\n        pg:group <" << profile.uri << "#group_" << port.group << ">";
    for (const ScalePoint& point : port.scalePoints)
        out << " ;\n        lv2:scalePoint [ rdfs:label " << quoted(point.label) << " ; rdf:value "
            << number(point.value) << " ]";
    out << "\n    ]";
}

// The symbol goes into the URI as it stands, so it must hold only characters that are valid there.
// The manifest and the presets text both use this URI, which ties the two entries together.
std::string presetUri(const ModuleProfile& profile, const Preset& preset) {
    return "<" + std::string(profile.uri) + "#preset_" + preset.symbol + ">";
}

}  // namespace

BundleTexts writeBundle(const std::string& moduleName, const std::string& about,
                        const std::vector<ModulePin>& pins, const PortLayout& layout,
                        const ModuleProfile& profile) {
    BundleTexts texts;
    const std::string plugin = "<" + std::string(profile.uri) + ">";
    const std::string ttl = std::string(profile.binary) + ".ttl";

    // Hosts read the manifest to discover what a bundle holds, so it names just the binary, the
    // presets and where the rest is described.
    std::ostringstream manifest;
    manifest << prefixes << plugin << "\n    a lv2:Plugin ;\n    lv2:binary <" << profile.binary
             << ".so> ;\n    rdfs:seeAlso <" << ttl << "> .\n";
    for (const Preset& preset : profile.presets)
        manifest << "\n"
                 << presetUri(profile, preset) << "\n    a pset:Preset ;\n    lv2:appliesTo " << plugin
                 << " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    texts.manifest = manifest.str();

    std::ostringstream out;
    out << prefixes;
    // Every state key: the parameters a user sets, and the other pins kept with the session.
    for (const ModulePin& pin : pins) {
        // Pins that travel through a port, or nowhere, are not state and get no property here.
        if (layout.routes[static_cast<size_t>(pin.index)] != PinRoute::state) continue;
        out << pinUri(profile, layout, pin.index) << "\n    a "
            << (isParameter(pin, layout) ? "lv2:Parameter" : "rdf:Property") << " ;\n    rdfs:label "
            << quoted(pin.name) << " ;\n    rdfs:range " << parameterRange(profile, pin);
        // A declared range, which the plug-in clamps values into, for a host's generic UI.
        const NumberRange& range = layout.ranges[static_cast<size_t>(pin.index)];
        // The literal follows the pin's kind: a range of 0 to 10 is written 0.0 and 10.0 for a
        // float pin, but 0 and 10 for the others, where the cast drops any fraction.
        if (range.declared && pin.kind == SE_KIND_FLOAT)
            out << " ;\n    lv2:minimum " << number(static_cast<float>(range.minimum)) << " ;\n    lv2:maximum "
                << number(static_cast<float>(range.maximum));
        else if (range.declared)
            out << " ;\n    lv2:minimum " << static_cast<int64_t>(range.minimum) << " ;\n    lv2:maximum "
                << static_cast<int64_t>(range.maximum);
        out << " .\n\n";
    }
    out << "<" << profile.uri << "#stateVersion>\n    a rdf:Property ;\n    rdfs:label \"State version\" ;\n"
        << "    rdfs:range atom:Int .\n\n";
    // The recorded data is raw bytes, hence a chunk, and is declared only for profiles that keep
    // it in the state.
    if (profile.dataInState)
        out << "<" << profile.uri << "#data>\n    a rdf:Property ;\n    rdfs:label \"Recorded data\" ;\n"
            << "    rdfs:range atom:Chunk .\n\n";
    for (const PortGroup& group : profile.groups)
        out << "<" << profile.uri << "#group_" << group.symbol << ">\n    a pg:Group , "
            << (group.input ? "pg:InputGroup" : "pg:OutputGroup") << " ;\n    lv2:symbol "
            << quoted(group.symbol) << " ;\n    rdfs:label " << quoted(group.label) << " .\n\n";
    // The worker loads a path parameter's file and runs the headless editor on settings set while running.
    const bool usesWorker = profile.pathPin != nullptr || profile.headlessEditor;
    // The host features are listed as optional, so a host lacking one may still load the plug-in.
    // The worker's schedule feature and its interface hang on the same condition and must appear
    // together. The last statement is left open for the parameters and ports that follow.
    out << plugin << "\n    a lv2:Plugin , lv2:" << profile.pluginClass << " , doap:Project ;\n"
        << "    doap:name " << quoted(moduleName) << " ;\n"
        << "    doap:license <" << profile.maintainer.license << "> ;\n"
        << "    doap:maintainer [\n        a foaf:Person ;\n        foaf:name " << quoted(profile.maintainer.name)
        << " ;\n        foaf:mbox <mailto:" << profile.maintainer.mail << "> ;\n        foaf:homepage <"
        << profile.maintainer.homepage << ">\n    ] ;\n"
        << "    lv2:minorVersion " << pluginMinorVersion << " ;\n"
        << "    lv2:microVersion " << pluginMicroVersion << " ;\n"
        << "    rdfs:comment " << quoted(about) << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , log:log , opts:options"
        << (usesWorker ? " , work:schedule" : "") << " ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "    lv2:extensionData state:interface" << (usesWorker ? " , work:interface" : "");
    for (const ModulePin& pin : pins)
        if (isParameter(pin, layout)) out << " ;\n    patch:writable " << pinUri(profile, layout, pin.index);
    out << " ;\n    lv2:port\n";
    // With three ports the first two are followed by a comma and the third by a full stop, which
    // also ends the plug-in's whole description. The layout therefore needs at least one port.
    for (size_t i = 0; i < layout.ports.size(); ++i) {
        writePort(out, layout.ports[i], profile, profile.midiGatePin != nullptr);
        out << (i + 1 < layout.ports.size() ? " ,\n" : " .\n");
    }
    texts.plugin = out.str();

    if (!profile.presets.empty()) {
        std::ostringstream presets;
        presets << prefixes;
        for (const Preset& preset : profile.presets) {
            presets << presetUri(profile, preset) << "\n    a pset:Preset ;\n    lv2:appliesTo " << plugin
                    << " ;\n    rdfs:label " << quoted(preset.label);
            // State values are gathered apart because they must all sit inside one state:state
            // node, while port values are written at once and the two kinds may alternate in the
            // preset.
            std::ostringstream state;
            for (const auto& [name, value] : preset.values) {
                for (const ModulePin& pin : pins) {
                    // Values are matched by pin name: a name that no pin bears adds nothing, and
                    // one shared by several pins sets each of them.
                    if (pin.name != name) continue;
                    const int32_t port = layout.portOfPin[static_cast<size_t>(pin.index)];
                    // A pin with a port is set through the port's symbol. Its value is written
                    // bare, so the preset's text must already be a valid Turtle number.
                    if (port >= 0) {
                        presets << " ;\n    lv2:port [ lv2:symbol "
                                << quoted(layout.ports[static_cast<size_t>(port)].symbol) << " ; pset:value "
                                << value << " ]";
                    } else if (pin.kind == SE_KIND_TEXT) {
                        state << "        " << pinUri(profile, layout, pin.index) << " " << quoted(value)
                              << " ;\n";
                    } else if (pin.kind == SE_KIND_FLOAT) {
                        // The explicit type makes a value such as "5" a float, where a bare 5
                        // would be an integer.
                        state << "        " << pinUri(profile, layout, pin.index) << " " << quoted(value)
                              << "^^xsd:float ;\n";
                    } else {
                        state << "        " << pinUri(profile, layout, pin.index) << " " << quoted(value)
                              << "^^xsd:int ;\n";
                    }
                }
            }
            std::string body = state.str();
            // A preset that sets only ports has no state node. The test also guards the erase,
            // since subtracting 3 from a size of zero would wrap round and make erase throw.
            if (!body.empty()) {
                body.erase(body.size() - 3);  // the last " ;\n"
                presets << " ;\n    state:state [\n" << body << "\n    ]";
            }
            presets << " .\n\n";
        }
        texts.presets = presets.str();
    }
    return texts;
}

}  // namespace lv2adapter
