// The two exports of the Korvelle deliverable.
#include "envelope_module.h"
#include "gui_module.h"
#include "se_exports.h"

namespace {

// Holds the texts and numbers that getModuleProperties reports, while makeModule passes the Module
// and GuiModule types to a shared template that creates the requested object; neither export has
// logic of its own beyond that.
constexpr SEModuleDescription description = {
    "Korvelle", "Korvelle/Quorvanta 2.0+",
    "Korvelle module v2.0.7 \n"
    "Eight-stage envelope generator with a graphical breakpoint editor.\n"
    "(c) Quorvanta. All rights reserved.",
    true, 0x180};

}  // namespace

SE_EXPORT int32_t getModuleProperties(int32_t index, SEModuleInfo* info) {
    return fillModuleProperties(index, info, description);
}

SE_EXPORT SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle) {
    return makeModuleOf<Module, GuiModule>(index, kind, callback, hostHandle);
}
