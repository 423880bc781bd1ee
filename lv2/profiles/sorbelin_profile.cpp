// Sorbelin as an LV2 plug-in: a mono effect whose On/Off is an automatable switch.
#include "module_profile.h"

namespace lv2adapter {

const ModuleProfile& moduleProfile() {
    static const ModuleProfile profile = [] {
        ModuleProfile p;
        p.uri = "https://morvane.example/lv2/sorbelin";
        p.maintainer = {"Morvane LV2", "lv2@morvane.example", "https://morvane.example/lv2/",
                        "https://morvane.example/lv2/license"};
        p.pluginClass = "ChorusPlugin";
        p.binary = "sorbelin_lv2";
        PinSetting onOff;
        onOff.pin = "On/Off";
        onOff.use = PinUse::controlPort;
        onOff.toggled = true;
        p.pins = {onOff};
        return p;
    }();
    return profile;
}

}  // namespace lv2adapter
