// The bundle's Turtle, written from the module's own description and its profile.
#pragma once

#include <string>
#include <vector>

#include "module_pins.h"
#include "module_profile.h"
#include "port_layout.h"

namespace lv2adapter {

struct BundleTexts {
    std::string manifest;
    std::string plugin;
    std::string presets;  // empty when the module has none
};

BundleTexts writeBundle(const std::string& moduleName, const std::string& about,
                        const std::vector<ModulePin>& pins, const PortLayout& layout,
                        const ModuleProfile& profile);

}  // namespace lv2adapter
