// Miravent as an LV2 plug-in: X/Y signals in and out, buttons as momentary controls, the pattern file as a
// path parameter loaded and saved off the audio thread, the take itself in the state, tempo from the host's
// transport.
#include "module_profile.h"

namespace lv2adapter {

namespace {

PinSetting ranged(const char* pin, float minimum, float maximum) {
    PinSetting s;
    s.pin = pin;
    s.hasRange = true;
    s.minimum = minimum;
    s.maximum = maximum;
    return s;
}

PinSetting grouped(const char* pin, const char* group) {
    PinSetting s;
    s.pin = pin;
    s.group = group;
    return s;
}

PinSetting button(const char* pin) {
    PinSetting s;
    s.pin = pin;
    s.trigger = true;
    return s;
}

}  // namespace

const ModuleProfile& moduleProfile() {
    static const ModuleProfile profile = [] {
        ModuleProfile p;
        p.uri = "https://morvane.example/lv2/miravent";
        p.maintainer = {"Morvane LV2", "lv2@morvane.example", "https://morvane.example/lv2/",
                        "https://morvane.example/lv2/license"};
        p.pluginClass = "UtilityPlugin";
        p.binary = "miravent_lv2";
        p.eventPorts = true;
        p.pathPin = "File Name";
        p.saveRequest = "save";
        p.dataInState = true;
        PinSetting fileOpen;
        fileOpen.pin = "File Open Dlg";
        fileOpen.use = PinUse::transient;
        p.pins = {ranged("Speed", 0.0f, 10.0f),
                  ranged("Start Adj", 0.0f, 10.0f),
                  ranged("End Adj", 0.0f, 10.0f),
                  button("Record"),
                  button("Play"),
                  button("Save"),
                  fileOpen,
                  grouped("X In", "xy_in"),
                  grouped("Y In", "xy_in"),
                  grouped("X Out", "xy_out"),
                  grouped("Y Out", "xy_out")};
        p.groups = {{"xy_in", "X/Y In", true}, {"xy_out", "X/Y Out", false}};
        return p;
    }();
    return profile;
}

}  // namespace lv2adapter
