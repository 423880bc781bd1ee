// The two exports of the Korvelle deliverable.
#include <new>

#include "envelope_module.h"
#include "gui_module.h"
#include "se_export.h"

namespace {

constexpr const char* aboutText =
    "Korvelle module v2.0.7 \n"
    "Eight-stage envelope generator with a graphical breakpoint editor.\n"
    "(c) Quorvanta. All rights reserved.";

}  // namespace

// Index 0 is the one module described here; a null info or another index returns 0.
SE_EXPORT int32_t getModuleProperties(int32_t index, SEModuleInfo* info) {
    if (info == nullptr) return 0;
    // Set before the index check, so a call with index 1 returns 0 but still receives the SDK
    // version.
    info->sdkVersion = SE_SDK_VERSION;
    if (index != 0) return 0;
    info->name = "Korvelle";
    info->identifier = "Korvelle/Quorvanta 2.0+";
    info->about = aboutText;
    info->flags = 0x180;
    return 1;
}

SE_EXPORT SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle) {
    if (index != 0) return nullptr;
    if (kind == SE_PLUG_AUDIO) {
        // With std::nothrow a failed allocation yields null instead of throwing out of the export;
        // the caller sees the same null as for an unknown index or kind.
        Module* module = new (std::nothrow) Module(callback, hostHandle);
        return module != nullptr ? module->plug() : nullptr;
    }
    if (kind == SE_PLUG_GUI) {
        GuiModule* editor = new (std::nothrow) GuiModule(callback, hostHandle);
        return editor != nullptr ? editor->plug() : nullptr;
    }
    return nullptr;
}
