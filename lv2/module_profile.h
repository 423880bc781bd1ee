// What LV2 asks of a plug-in that a module's pins do not say: its URI and class, which pins become
// which ports, ranges and units, buttons, a MIDI gate, the file pin shown as a path parameter, and the
// shipped presets. One table per module (profiles/), linked into that module's plug-in and generator.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace lv2adapter {

enum class PinUse {
    automatic,    // by kind: audio pins audio ports, list, bool, float and int inputs control ports,
                  // texts and GUI pins kept in the plug-in's state
    controlPort,  // an audio input fed from a control port: constant between changes, automatable
    stateOnly,    // a value in the plug-in's state, no port
    transient,    // neither a port nor state (a GUI object's buttons)
};

struct PinSetting {
    const char* pin = nullptr;  // the declared name
    PinUse use = PinUse::automatic;
    bool hasRange = false;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool hasDefault = false;  // in place of the pin's default text (lists whose text is empty)
    float defaultValue = 0.0f;
    const char* unit = nullptr;      // a units: name ("s", "bpm"), or null
    const char* listText = nullptr;  // scale points for a list pin whose own list text is empty
    bool trigger = false;            // a button: momentary in a host's generic UI
    bool toggled = false;            // a control-fed audio pin that is a switch
    const char* group = nullptr;     // the symbol of a port group the port belongs to
};

// Ports a host shows together (an X/Y pair).
struct PortGroup {
    const char* symbol;
    const char* label;
    bool input;
};

// A preset: values by pin name, as text (numbers for ports, texts for state pins).
struct Preset {
    const char* symbol;
    const char* label;
    std::vector<std::pair<const char*, const char*>> values;
};

// Who keeps a plug-in's bundle, and under which terms it is given.
struct Maintainer {
    const char* name;
    const char* mail;      // an address, without "mailto:"
    const char* homepage;  // a URI
    const char* license;   // the URI of the terms
};

// The plug-ins' version, for hosts that choose between installed copies and tell states of an older
// build apart. Even numbers are releases, as LV2 has it: a fix raises the micro version by 2, an
// addition the minor version by 2 (and sets the micro version to 0).
constexpr int pluginMinorVersion = 2;
constexpr int pluginMicroVersion = 0;

struct ModuleProfile {
    const char* uri;          // the plug-in's URI; state keys and presets live under it
    Maintainer maintainer;
    const char* pluginClass;  // an lv2: class name, "EnvelopePlugin"
    const char* binary;       // the shared library's name in the bundle, without ".so"
    std::vector<PinSetting> pins;
    std::vector<PortGroup> groups;
    bool eventPorts = false;            // an atom input (MIDI, parameters, transport) and a notify output
    const char* midiGatePin = nullptr;  // an audio input MIDI notes hold open: note on 1, last note off
    // The module's GUI object runs without a window beside the audio object, off the audio thread, so
    // that it derives the shared pins it writes (an envelope's stage texts) from the state it keeps.
    bool headlessEditor = false;
    const char* pathPin = nullptr;  // a file-name pin shown as a patch:writable atom:Path parameter
    // A message the audio object sends its GUI object to have a file saved (a save dialog): answered by
    // the plug-in itself, off the audio thread, with the same message carrying the path pin's file.
    const char* saveRequest = nullptr;
    // The audio object's data saved with the state: it writes them to a file on `saveRequest`'s message
    // and reads them back from the path pin's file, so the state holds the file's bytes themselves.
    bool dataInState = false;
    std::vector<Preset> presets;

    const PinSetting* setting(const char* pinName) const;
};

// The table of the module this plug-in is built from.
const ModuleProfile& moduleProfile();

}  // namespace lv2adapter
