// Loading a deliverable with dlopen and finding its two exports.
#include "library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "errors.h"
#include "module_search.h"

// Turns an argument into a loaded library with both exports found, or throws UsageError. The path
// is resolved first, then checked with stat for a clear message, then opened, and only then are
// the symbols looked up. The destructor unloads the code, so objects made from the library must be
// disposed of before it goes.
Library::Library(const std::string& argument) : path_(resolveModuleArgument(argument)) {
    const std::string& path = path_;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) throw UsageError("library '" + path + "' does not exist");
    if (!S_ISREG(status.st_mode)) throw UsageError("library '" + path + "' is not a file");
    // A bare file name would send dlopen searching the system's library path instead of this folder.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call; RTLD_LOCAL keeps
    // one module's symbols from satisfying another's.
    handle_ = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw UsageError("cannot load '" + path + "': " + (reason != nullptr ? reason : "unknown reason"));
    }
    getModuleProperties_ = reinterpret_cast<SEGetModulePropertiesFn>(dlsym(handle_, "getModuleProperties"));
    makeModule_ = reinterpret_cast<SEMakeModuleFn>(dlsym(handle_, "makeModule"));
    if (getModuleProperties_ == nullptr || makeModule_ == nullptr) {
        const char* missing = getModuleProperties_ == nullptr ? "getModuleProperties" : "makeModule";
        // The destructor does not run when a constructor throws, so the handle is closed here.
        dlclose(handle_);
        handle_ = nullptr;
        throw UsageError("'" + path + "' is not a module deliverable: it does not export " + missing);
    }
}

Library::~Library() {
    if (handle_ != nullptr) dlclose(handle_);
}
