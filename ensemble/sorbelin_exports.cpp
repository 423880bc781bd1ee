// The two exports of the Sorbelin deliverable.
#include "ensemble_module.h"
#include "se_exports.h"

namespace {

constexpr SEModuleDescription description = {
    "Sorbelin", "morvane Sorbelin 1.0.3+",
    "Sorbelin V1.0.4\n"
    "Ensemble effect: four sine-modulated taps of one short delay line, summed with the input.\n"
    "(c) morvane. All rights reserved.\n"
    "\n",
    false, 0};

}  // namespace

SE_EXPORT int32_t getModuleProperties(int32_t index, SEModuleInfo* info) {
    return fillModuleProperties(index, info, description);
}

// Sorbelin has no GUI object: only the audio kind is made.
SE_EXPORT SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle) {
    return makeModuleOf<EnsembleModule>(index, kind, callback, hostHandle);
}
