// Checking what a loaded deliverable hands back before the host calls into it, on every system.
#include <cstdio>

#include "errors.h"
#include "library.h"

namespace {

// Stands between the raw exports and the rest of the host. describe and make call the function
// pointers found at loading, and make passes each returned record through plugProblem before
// handing it out, so callers get a usable record, null or a UsageError. disposePlug relies on that
// check, as it calls the dispatcher without testing it.
std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// What is wrong with a record makeModule returned for `kind`, or empty when it is usable.
std::string plugProblem(const SEPlug& plug, int32_t kind) {
    // The magic comes first because the other fields mean nothing in a foreign record; the version
    // comes next, before fields whose layout depends on it.
    if (plug.magic != SE_PLUG_MAGIC)
        return "its object record has magic " + hex32(plug.magic) + ", not " + hex32(SE_PLUG_MAGIC);
    if (plug.abiVersion != SE_ABI_VERSION)
        return "its object record has ABI version " + std::to_string(plug.abiVersion) + ", modhost speaks " +
               std::to_string(SE_ABI_VERSION);
    if (plug.kind != kind)
        return "makeModule kind " + std::to_string(kind) + " returned an object of kind " +
               std::to_string(plug.kind);
    if (kind == SE_PLUG_AUDIO && (plug.dispatch == nullptr || plug.process == nullptr))
        return "its audio object has no dispatcher or process entry";
    if (kind == SE_PLUG_GUI && plug.guiDispatch == nullptr) return "its GUI object has no dispatcher";
    return {};
}

}  // namespace

SEModuleInfo Library::describe() const {
    SEModuleInfo info{};
    if (getModuleProperties_(0, &info) == 0)
        throw UsageError("'" + path_ + "' is not a module deliverable: getModuleProperties(0) returned 0");
    return info;
}

SEPlug* Library::make(int32_t kind, SEHostCallback callback, void* hostHandle) const {
    SEPlug* plug = makeModule_(0, kind, callback, hostHandle);
    // Null is not an error: the library simply has no object of this kind, and the caller must
    // expect it.
    if (plug == nullptr) return nullptr;
    const std::string problem = plugProblem(*plug, kind);
    // The rejected record is not disposed of, since that would mean calling through a pointer that
    // has just failed the check.
    if (!problem.empty()) throw UsageError("'" + path_ + "' is not a module deliverable: " + problem);
    return plug;
}

void disposePlug(SEPlug* plug) {
    if (plug == nullptr) return;
    // The two kinds have separate dispatchers with their own event codes, so the kind decides
    // which pointer may be called.
    if (plug->kind == SE_PLUG_AUDIO)
        plug->dispatch(plug, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
    else
        plug->guiDispatch(plug, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0);
}
