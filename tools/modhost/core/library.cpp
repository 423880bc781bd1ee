// Loading a deliverable and validating what it hands back before modhost calls into it.
#include "library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>

#include "errors.h"
#include "module_search.h"

namespace {

// Eight digits with leading zeros, so 0x1A is shown as 0x0000001A.
std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// What is wrong with a record makeModule returned for `kind`, or empty when it is usable.
std::string plugProblem(const SEPlug& plug, int32_t kind) {
    // The magic is checked first, because the other fields mean nothing in a record of another
    // type; the version follows, before the kind and the entry points are relied on.
    if (plug.magic != SE_PLUG_MAGIC)
        return "its object record has magic " + hex32(plug.magic) + ", not " + hex32(SE_PLUG_MAGIC);
    if (plug.abiVersion != SE_ABI_VERSION)
        return "its object record has ABI version " + std::to_string(plug.abiVersion) + ", modhost speaks " +
               std::to_string(SE_ABI_VERSION);
    if (plug.kind != kind)
        return "makeModule kind " + std::to_string(kind) + " returned an object of kind " +
               std::to_string(plug.kind);
    // Later calls, disposePlug() among them, go through these pointers without testing them again.
    if (kind == SE_PLUG_AUDIO && (plug.dispatch == nullptr || plug.process == nullptr))
        return "its audio object has no dispatcher or process entry";
    if (kind == SE_PLUG_GUI && plug.guiDispatch == nullptr) return "its GUI object has no dispatcher";
    return {};
}

}  // namespace

Library::Library(const std::string& argument) : path_(resolveModuleArgument(argument)) {
    const std::string& path = path_;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) throw UsageError("library '" + path + "' does not exist");
    if (!S_ISREG(status.st_mode)) throw UsageError("library '" + path + "' is not a file");
    // A bare file name would send dlopen searching the system's library path instead of this folder.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes a missing symbol fail here, with a message, instead of in the middle of a
    // run; RTLD_LOCAL keeps the module's symbols from satisfying those of libraries loaded later.
    handle_ = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // Fetched once and kept, because dlerror() clears its message when read and can return
        // null.
        const char* reason = dlerror();
        throw UsageError("cannot load '" + path + "': " + (reason != nullptr ? reason : "unknown reason"));
    }
    getModuleProperties_ = reinterpret_cast<SEGetModulePropertiesFn>(dlsym(handle_, "getModuleProperties"));
    makeModule_ = reinterpret_cast<SEMakeModuleFn>(dlsym(handle_, "makeModule"));
    if (getModuleProperties_ == nullptr || makeModule_ == nullptr) {
        const char* missing = getModuleProperties_ == nullptr ? "getModuleProperties" : "makeModule";
        // The destructor does not run when the constructor throws, so the library is unloaded by
        // hand.
        dlclose(handle_);
        handle_ = nullptr;
        throw UsageError("'" + path + "' is not a module deliverable: it does not export " + missing);
    }
}

Library::~Library() {
    if (handle_ != nullptr) dlclose(handle_);
}

SEModuleInfo Library::describe() const {
    // Zeroed first, so fields the module leaves alone read as zero.
    SEModuleInfo info{};
    if (getModuleProperties_(0, &info) == 0)
        throw UsageError("'" + path_ + "' is not a module deliverable: getModuleProperties(0) returned 0");
    return info;
}

SEPlug* Library::make(int32_t kind, SEHostCallback callback, void* hostHandle) const {
    SEPlug* plug = makeModule_(0, kind, callback, hostHandle);
    // Null is passed on for the caller to handle; only a record that is present but unusable
    // raises an error.
    if (plug == nullptr) return nullptr;
    const std::string problem = plugProblem(*plug, kind);
    if (!problem.empty()) throw UsageError("'" + path_ + "' is not a module deliverable: " + problem);
    return plug;
}

// Picks the dispatcher by the record's kind, which make() has matched to the entry points present.
// Call it while the Library still exists, since the dispatcher's code is unloaded with it, and do
// not use the record afterwards.
void disposePlug(SEPlug* plug) {
    if (plug == nullptr) return;
    if (plug->kind == SE_PLUG_AUDIO)
        plug->dispatch(plug, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
    else
        plug->guiDispatch(plug, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0);
}
