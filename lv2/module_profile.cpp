// Lookup in a module's table.
#include "module_profile.h"

#include <cstring>

namespace lv2adapter {

// Finds pin settings and presets by linear, case-sensitive text comparison. The first match wins,
// and a null or unknown name gives null. Returned pointers refer into the profile's own vectors.
const PinSetting* ModuleProfile::setting(const char* pinName) const {
    if (pinName == nullptr) return nullptr;
    for (const PinSetting& s : pins)
        if (std::strcmp(s.pin, pinName) == 0) return &s;
    return nullptr;
}

const Preset* ModuleProfile::preset(const char* symbol) const {
    if (symbol == nullptr) return nullptr;
    for (const Preset& p : presets)
        if (std::strcmp(p.symbol, symbol) == 0) return &p;
    return nullptr;
}

}  // namespace lv2adapter
