// The two exports of the Miravent deliverable.
#include <new>

#include "recorder_gui.h"
#include "recorder_module.h"
#include "se_export.h"

namespace {

// Every line ends with a line feed, and the text ends with an empty line.
constexpr const char* aboutText =
    "Miravent V1.0.10\n"
    "X/Y movement recorder with tempo-relative playback.\n"
    "(c) Quorvanta. All rights reserved.\n"
    "\n";

}  // namespace

SE_EXPORT int32_t getModuleProperties(int32_t index, SEModuleInfo* info) {
    if (info == nullptr) return 0;
    info->sdkVersion = SE_SDK_VERSION;
    if (index != 0) return 0;
    info->name = "Miravent";
    info->identifier = "morvane Miravent 1.0.5+";
    info->about = aboutText;
    return 1;
}

SE_EXPORT SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle) {
    if (index != 0) return nullptr;
    if (kind == SE_PLUG_AUDIO) {
        RecorderModule* module = new (std::nothrow) RecorderModule(callback, hostHandle);
        return module != nullptr ? module->plug() : nullptr;
    }
    if (kind == SE_PLUG_GUI) {
        RecorderGui* gui = new (std::nothrow) RecorderGui(callback, hostHandle);
        return gui != nullptr ? gui->plug() : nullptr;
    }
    return nullptr;
}
