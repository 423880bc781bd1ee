// The two exports of the Sorbelin deliverable.
#include <new>

#include "ensemble_module.h"
#include "se_export.h"

namespace {

constexpr const char* aboutText =
    "Sorbelin V1.0.4\n"
    "Ensemble effect: four sine-modulated taps of one short delay line, summed with the input.\n"
    "(c) morvane. All rights reserved.\n"
    "\n";

}  // namespace

SE_EXPORT int32_t getModuleProperties(int32_t index, SEModuleInfo* info) {
    if (info == nullptr) return 0;
    info->sdkVersion = SE_SDK_VERSION;
    if (index != 0) return 0;
    info->name = "Sorbelin";
    info->identifier = "morvane Sorbelin 1.0.3+";
    info->about = aboutText;
    return 1;
}

// Sorbelin has no GUI object: only the audio kind is made.
SE_EXPORT SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle) {
    if (index != 0 || kind != SE_PLUG_AUDIO) return nullptr;
    EnsembleModule* module = new (std::nothrow) EnsembleModule(callback, hostHandle);
    return module != nullptr ? module->plug() : nullptr;
}
