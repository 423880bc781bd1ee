// Loading a deliverable on Windows: LoadLibraryW (by its UTF-16 name) and GetProcAddress in place of dlopen and dlsym. The
// checks on what the library hands back are the same as on other systems.
#include <windows.h>

#include "errors.h"
#include "library.h"
#include "wide_text.h"

namespace {

// The system's text for an error code, on one line.
std::string systemMessage(DWORD code) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) message = "error " + std::to_string(code);
    return message;
}

template <class Function>
Function entryPoint(void* handle, const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)));
}

}  // namespace

Library::Library(const std::string& path) : path_(path) {
    const DWORD attributes = GetFileAttributesW(widened(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw UsageError("library '" + path + "' does not exist");
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw UsageError("library '" + path + "' is not a file");
    // A bare file name would send the loader searching the system's folders instead of this one.
    const bool bare = path.find_first_of("\\/:") == std::string::npos;
    const std::string openPath = bare ? ".\\" + path : path;
    // No error box for a file that is not a library: the reason goes into modhost's own message.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = LoadLibraryW(widened(openPath).c_str());
    const DWORD code = GetLastError();
    SetErrorMode(previousMode);
    if (handle_ == nullptr) throw UsageError("cannot load '" + path + "': " + systemMessage(code));
    getModuleProperties_ = entryPoint<SEGetModulePropertiesFn>(handle_, "getModuleProperties");
    makeModule_ = entryPoint<SEMakeModuleFn>(handle_, "makeModule");
    if (getModuleProperties_ == nullptr || makeModule_ == nullptr) {
        const char* missing = getModuleProperties_ == nullptr ? "getModuleProperties" : "makeModule";
        FreeLibrary(static_cast<HMODULE>(handle_));
        handle_ = nullptr;
        throw UsageError("'" + path + "' is not a module deliverable: it does not export " + missing);
    }
}

Library::~Library() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}
