// The work every deliverable's two exports share: the description record and making its objects.
#pragma once

#include <new>
#include <type_traits>

#include "se_abi.h"
#include "se_export.h"

struct SEModuleDescription {
    const char* name;
    const char* identifier;
    const char* about;
    bool setsFlags;  // false: the flags field stays as the host set it
    int32_t flags;
};

// The SDK version goes out for every index; index 0 also gets the description and answers 1.
inline int32_t fillModuleProperties(int32_t index, SEModuleInfo* info, const SEModuleDescription& module) {
    if (info == nullptr) return 0;
    info->sdkVersion = SE_SDK_VERSION;
    if (index != 0) return 0;
    info->name = module.name;
    info->identifier = module.identifier;
    info->about = module.about;
    if (module.setsFlags) info->flags = module.flags;
    return 1;
}

// An object of class T (an audio or GUI object of the kit), or null when it cannot be allocated.
template <class T>
SEPlug* makeObject(SEHostCallback callback, void* hostHandle) {
    T* object = new (std::nothrow) T(callback, hostHandle);
    return object != nullptr ? object->plug() : nullptr;
}

// Index 0 only: kind 1 makes the audio object, kind 2 the GUI object where the module has one.
template <class Audio, class Gui = void>
SEPlug* makeModuleOf(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle) {
    if (index != 0) return nullptr;
    if (kind == SE_PLUG_AUDIO) return makeObject<Audio>(callback, hostHandle);
    if constexpr (!std::is_void_v<Gui>) {
        if (kind == SE_PLUG_GUI) return makeObject<Gui>(callback, hostHandle);
    }
    return nullptr;
}
