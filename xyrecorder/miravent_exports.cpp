// The two exports of the Miravent deliverable.
#include "recorder_gui.h"
#include "recorder_module.h"
#include "se_exports.h"

namespace {

// Every line of the about text ends with a line feed, and the text ends with an empty line.
constexpr SEModuleDescription description = {
    "Miravent", "morvane Miravent 1.0.5+",
    "Miravent V1.0.10\n"
    "X/Y movement recorder with tempo-relative playback.\n"
    "(c) Quorvanta. All rights reserved.\n"
    "\n",
    false, 0};

}  // namespace

SE_EXPORT int32_t getModuleProperties(int32_t index, SEModuleInfo* info) {
    return fillModuleProperties(index, info, description);
}

SE_EXPORT SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle) {
    return makeModuleOf<RecorderModule, RecorderGui>(index, kind, callback, hostHandle);
}
