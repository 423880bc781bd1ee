// Korvelle as an LV2 plug-in: gate and modulation signals, a MIDI gate, the modulation switches as controls,
// the editor's shape (nodes, stage settings, stage text) in the state, with its GUI object run headless to
// turn nodes into the stage text, and presets made from node lists.
#include "module_profile.h"

namespace lv2adapter {

namespace {

// The shape's stage settings, which the editor writes with the stage text, live in the state with it;
// their range is what the editor writes (stages 0 to 7, 8 for none).
PinSetting stageSetting(const char* pin, float maximum) {
    PinSetting s;
    s.pin = pin;
    s.use = PinUse::stateOnly;
    s.hasRange = true;
    s.minimum = 0.0f;
    s.maximum = maximum;
    return s;
}

PinSetting transient(const char* pin) {
    PinSetting s;
    s.pin = pin;
    s.use = PinUse::transient;
    return s;
}

}  // namespace

const ModuleProfile& moduleProfile() {
    static const ModuleProfile profile = [] {
        ModuleProfile p;
        p.uri = "https://quorvanta.example/lv2/korvelle";
        p.maintainer = {"Quorvanta LV2", "lv2@quorvanta.example", "https://quorvanta.example/lv2/",
                        "https://quorvanta.example/lv2/license"};
        p.pluginClass = "EnvelopePlugin";
        p.binary = "korvelle_lv2";
        p.eventPorts = true;
        p.midiGatePin = "Gate";
        p.headlessEditor = true;
        p.pins = {stageSetting("Modulated Seg", 8.0f), stageSetting("Sustain Seg", 8.0f), stageSetting("End Seg", 7.0f),
                  transient("Load"), transient("Save")};
        p.presets = {
            {"adsr",
             "ADSR",
             {{"nodes",
               "(0.00000,0.00000)(0.10000,10.00000)(2.10000,6.00000)(5.10000,0.00000)(6.10000,0.00000)"
               "(7.10000,0.00000)(8.10000,0.00000)(9.10000,0.00000)(10.10000,0.00000)"},
              {"Sustain Seg", "1"},
              {"End Seg", "2"}}},
            {"pluck",
             "Pluck",
             {{"nodes",
               "(0.00000,0.00000)(0.05000,10.00000)(3.05000,0.00000)(4.05000,0.00000)(5.05000,0.00000)"
               "(6.05000,0.00000)(7.05000,0.00000)(8.05000,0.00000)(9.05000,0.00000)"},
              {"Sustain Seg", "8"},
              {"End Seg", "1"}}},
            {"swell",
             "Swell",
             {{"nodes",
               "(0.00000,0.00000)(20.00000,10.00000)(30.00000,0.00000)(31.00000,0.00000)(32.00000,0.00000)"
               "(33.00000,0.00000)(34.00000,0.00000)(35.00000,0.00000)(36.00000,0.00000)"},
              {"Sustain Seg", "0"},
              {"End Seg", "1"}}},
            {"rhythmic_gate",
             "Rhythmic gate",
             {{"nodes",
               "(0.00000,0.00000)(0.05000,10.00000)(1.20000,10.00000)(1.25000,0.00000)(2.45000,0.00000)"
               "(2.50000,10.00000)(3.70000,10.00000)(3.75000,0.00000)(5.00000,0.00000)"},
              {"Sustain Seg", "8"},
              {"End Seg", "7"}}},
        };
        return p;
    }();
    return profile;
}

}  // namespace lv2adapter
