// validate's description check: what getModuleProperties and DescribePin hand back.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cmath>
#include <set>

#include "library.h"
#include "number_text.h"
#include "validate_checks.h"
#include "wide_text.h"

namespace {

// Judges a library by what it says of itself and returns one problem as text, empty when all
// holds. The bare export is queried first, through a handle of its own that is released before a
// Library is opened on the same path. An audio object made from that Library then gives the pin
// table, whose count sets the out-of-range queries and whose entries go through the pin rules.
// Once the object exists, problems are stored rather than returned at once, so it is disposed on
// every ordinary way out. This mask holds the flags accepted; other bits are reported.
constexpr int32_t knownFlags =
    SE_PIN_FILENAME | SE_PIN_HOST_100 | SE_PIN_GUI | SE_PIN_SHARED | SE_PIN_HOST_10000;

bool knownKind(int32_t kind) {
    return kind == SE_KIND_LIST || kind == SE_KIND_TEXT || kind == SE_KIND_BOOL || kind == SE_KIND_AUDIO ||
           kind == SE_KIND_FLOAT || kind == SE_KIND_INT;
}

// A default text a host can read for the pin's kind: an integer for list, bool and int pins (a list
// label too), a number for float and audio pins, anything for text; empty means 0.
bool defaultReadable(const PinInfo& pin) {
    const std::string& text = pin.defaultText;
    if (text.empty() || pin.declaration.kind == SE_KIND_TEXT) return true;
    switch (pin.declaration.kind) {
        case SE_KIND_LIST:
            // A list's default may be a position or a label; the pin goes along because a label is
            // matched through parsePinValue.
            return parseInteger(text).has_value() || parsePinValue(pin, text).value.has_value();
        case SE_KIND_BOOL:
            return parseInteger(text).has_value() || text == "true" || text == "false";
        case SE_KIND_INT:
            return parseInteger(text).has_value();
        // Float and audio pins land here: text has left above, and checkDescription tests
        // knownKind before it calls this.
        default:
            return parseFloat(text).has_value();
    }
}

// The library loaded on its own, apart from Library, for its raw getModuleProperties.
class RawLibrary {
public:
#if defined(_WIN32)
    explicit RawLibrary(const std::string& path) : handle_(LoadLibraryW(widened(path).c_str())) {}
    ~RawLibrary() {
        if (handle_ != nullptr) FreeLibrary(handle_);
    }
    SEGetModulePropertiesFn properties() const {
        // The pointer may be called only while this object keeps the library loaded.
        return reinterpret_cast<SEGetModulePropertiesFn>(
            reinterpret_cast<void*>(GetProcAddress(handle_, "getModuleProperties")));
    }

private:
    HMODULE handle_;
#else
    // dlopen looks up a name without a slash in the system's library folders, so "plug.so" becomes
    // "./plug.so" while "out/plug.so" stays as it is. RTLD_NOW makes an unresolved function fail
    // the load here instead of a later call.
    explicit RawLibrary(const std::string& path)
        : handle_(dlopen(path.find('/') == std::string::npos ? ("./" + path).c_str() : path.c_str(),
                         RTLD_NOW | RTLD_LOCAL)) {}
    ~RawLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    // Ask loaded() first: on some systems a null handle makes dlsym search the whole program,
    // which could find another module's export.
    SEGetModulePropertiesFn properties() const {
        return reinterpret_cast<SEGetModulePropertiesFn>(dlsym(handle_, "getModuleProperties"));
    }

private:
    void* handle_;
#endif
public:
    bool loaded() const {
        return handle_ != nullptr;
    }
    // A copy would release the same handle a second time.
    RawLibrary(const RawLibrary&) = delete;
    RawLibrary& operator=(const RawLibrary&) = delete;
};

std::string propertiesProblem(const std::string& library) {
    const RawLibrary raw(library);
    if (!raw.loaded()) return "cannot load the library";
    const SEGetModulePropertiesFn properties = raw.properties();
    if (properties == nullptr) return "the library does not export getModuleProperties";
    std::string problem;
    // Stops at the first index with a problem. Within one index a later test replaces an earlier
    // message: index 0 answering 0 with nothing written is reported as "answered 0".
    for (int32_t index = 0; index < 4 && problem.empty(); ++index) {
        // Zeroed anew for each index, so a version or pointer from the previous call cannot pass
        // for one written by this call.
        SEModuleInfo info{};
        const int32_t answer = properties(index, &info);
        const std::string call = "getModuleProperties(" + std::to_string(index) + ")";
        if (info.sdkVersion == 0) problem = call + " left the SDK version unwritten";
        // Only index 0 must exist; 1 to 3 may answer 0, but even then the version has to be
        // written.
        if (index == 0 && answer == 0) problem = call + " answered 0";
        if (answer != 0 && (info.name == nullptr || info.identifier == nullptr))
            problem = call + " answered without a name or an identifier";
    }
    return problem;
}

}  // namespace

std::string checkDescription(const std::string& library) {
    if (std::string problem = propertiesProblem(library); !problem.empty()) return problem;
    Library lib(library);
    // This host answers 0 to every request, as the object is only described here, never activated.
    SEPlug* plug = lib.make(
        SE_PLUG_AUDIO, [](void*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t { return 0; },
        nullptr);
    if (plug == nullptr) return "makeModule kind 1 made no audio object";
    const PinTable table = PinTable::describe(plug);
    const int32_t count = table.declarationCount();
    std::string problem;
    // Valid indices end at count - 1: with 12 pins, 12, 13 and 1012 are asked. The loop runs on
    // after a failure, so the last failing index is the one named.
    for (int32_t past : {count, count + 1, count + 1000}) {
        SEPinDeclaration declaration{};
        if (plug->dispatch(plug, SE_EV_DESCRIBE_PIN, past, 0, &declaration, 0.0f) != 0)
            problem = "DescribePin " + std::to_string(past) + " (past the last pin) answered non-zero";
    }
    // Inputs and outputs share this set, so an input and an output of the same name count as a
    // duplicate.
    std::set<std::string> names;
    // The order of the tests matters: the default is read, and the kind named, only after the kind
    // is known to be valid. The flags message shows just the unknown bits.
    for (const PinInfo& pin : table.pins()) {
        if (!problem.empty()) break;
        const std::string what = describePinForMessage(pin);
        if (pin.name.empty())
            problem = what + " has no name";
        else if (!names.insert(pin.name).second)
            problem = what + ": the name is used twice";
        else if (pin.declaration.direction != SE_DIR_IN && pin.declaration.direction != SE_DIR_OUT)
            problem = what + " has direction " + std::to_string(pin.declaration.direction);
        else if (!knownKind(pin.declaration.kind))
            problem = what + " has kind " + std::to_string(pin.declaration.kind);
        else if ((pin.declaration.flags & ~knownFlags) != 0)
            problem = what + " has unknown flags " + std::to_string(pin.declaration.flags & ~knownFlags);
        else if (pin.inAudioArray() && pin.declaration.variableAddress == nullptr)
            problem = what + " is in the audio object's pin array but has no variable";
        else if (!defaultReadable(pin))
            problem = what + ": the default text '" + pin.defaultText + "' does not read as " +
                      pinKindName(pin.declaration.kind);
    }
    disposePlug(plug);
    return problem;
}
