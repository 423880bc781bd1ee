// The counters of validate on Windows, and the ledger of the module's GDI objects: a module's calls into
// system DLLs go through its import table, so each entry of the table for an allocator, lock, file, device,
// process or wait function is pointed at a function here that notes the call and passes it on to the system's
// own. GetProcAddress is hooked too, so that a function the module looks up by name is the counted one.
// modhost's own calls do not go through the module's table and are never counted.
#include <io.h>
#include <malloc.h>
#include <process.h>
#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "alloc_counter.h"
#include "gdi_object_ledger.h"
#include "import_hooks.h"
#include "lock_counter.h"
#include "system_call_counter.h"

// The runtime's declarations carry attributes (nonnull, format) that a function type as a template
// argument drops; the forwarders need only the types.
#pragma GCC diagnostic ignored "-Wignored-attributes"

// The C runtime's own lock, which its headers do not declare.
extern "C" void __cdecl _lock(int);

namespace {

// Constant-initialised, so they count correctly from the first call.
CallCounter allocatorCalls;
CallCounter lockCalls;
// Bytes the module's malloc family holds now, by the sizes the C runtime reports.
std::atomic<int64_t> moduleBytes{0};

// Drawing functions are not counted: they keep the ledger of the module's GDI objects.
enum class Kind { allocator, lock, systemCall, wait, drawing };

struct Entry {
    const char* name;
    Kind kind;
    void* original = nullptr;  // the system's function, from the first import table that names it
};

void note(const Entry& entry) {
    switch (entry.kind) {
        case Kind::allocator:
            allocatorCalls.note(entry.name);
            break;
        case Kind::lock:
            lockCalls.note(entry.name);
            break;
        case Kind::systemCall:
            systemcallcount::systemCalls().note(entry.name);
            break;
        case Kind::wait:
            systemcallcount::waits().note(entry.name);
            break;
        case Kind::drawing:
            break;
    }
}

// A function of the same type as the system's that notes the call and makes it.
template <Entry& E, class F>
struct Forwarder;
template <Entry& E, class R, class... A>
struct Forwarder<E, R (*)(A...)> {
    static R call(A... arguments) {
        note(E);
        return reinterpret_cast<R (*)(A...)>(E.original)(arguments...);
    }
};
template <Entry& E, class R, class... A>
struct Forwarder<E, R (*)(A...) noexcept> : Forwarder<E, R (*)(A...)> {};

// A GDI creation function that notes the object it made in the ledger.
template <Entry& E, class F>
struct Creator;
template <Entry& E, class R, class... A>
struct Creator<E, R (*)(A...)> {
    static R call(A... arguments) {
        const R made = reinterpret_cast<R (*)(A...)>(E.original)(arguments...);
        if (made != nullptr) gdiledger::created(made);
        return made;
    }
};

#define SE_ENTRY(kind, name) Entry entry_##name{#name, Kind::kind};
#define SE_ALLOCATOR(name) SE_ENTRY(allocator, name)
#define SE_LOCK(name) SE_ENTRY(lock, name)
#define SE_SYSTEM_CALL(name) SE_ENTRY(systemCall, name)
#define SE_WAIT(name) SE_ENTRY(wait, name)
#define SE_DRAWING_OBJECT(name) SE_ENTRY(drawing, name)
#include "import_hook_list.h"
#undef SE_ALLOCATOR
#undef SE_LOCK
#undef SE_SYSTEM_CALL
#undef SE_WAIT
#undef SE_DRAWING_OBJECT

// The malloc family keeps its byte count as well, for the paint checks' growth.
SE_ENTRY(allocator, malloc)
SE_ENTRY(allocator, calloc)
SE_ENTRY(allocator, realloc)
SE_ENTRY(allocator, free)
SE_ENTRY(allocator, _strdup)
SE_ENTRY(systemCall, printf)
SE_ENTRY(systemCall, fprintf)
SE_ENTRY(drawing, DeleteObject)
SE_ENTRY(drawing, DeleteDC)
void* systemMsize = nullptr;
void* systemVprintf = nullptr;
void* systemVfprintf = nullptr;

int64_t sizeOf(void* pointer) {
    if (pointer == nullptr || systemMsize == nullptr) return 0;
    return static_cast<int64_t>(reinterpret_cast<size_t (*)(void*)>(systemMsize)(pointer));
}
void* counted(void* pointer) {
    moduleBytes.fetch_add(sizeOf(pointer), std::memory_order_relaxed);
    return pointer;
}

void* countedMalloc(size_t size) {
    note(entry_malloc);
    return counted(reinterpret_cast<void* (*)(size_t)>(entry_malloc.original)(size));
}
void* countedCalloc(size_t count, size_t size) {
    note(entry_calloc);
    return counted(reinterpret_cast<void* (*)(size_t, size_t)>(entry_calloc.original)(count, size));
}
void* countedRealloc(void* pointer, size_t size) {
    note(entry_realloc);
    const int64_t before = sizeOf(pointer);
    void* moved = reinterpret_cast<void* (*)(void*, size_t)>(entry_realloc.original)(pointer, size);
    // A failed realloc keeps the old block; a realloc to 0 may free it and answer null.
    if (moved != nullptr || size == 0) moduleBytes.fetch_sub(before, std::memory_order_relaxed);
    return counted(moved);
}
void countedFree(void* pointer) {
    note(entry_free);
    moduleBytes.fetch_sub(sizeOf(pointer), std::memory_order_relaxed);
    reinterpret_cast<void (*)(void*)>(entry_free.original)(pointer);
}
char* countedStrdup(const char* text) {
    note(entry__strdup);
    return static_cast<char*>(
        counted(reinterpret_cast<char* (*)(const char*)>(entry__strdup.original)(text)));
}
int countedPrintf(const char* format, ...) {
    note(entry_printf);
    va_list arguments;
    va_start(arguments, format);
    const int written = reinterpret_cast<int (*)(const char*, va_list)>(systemVprintf)(format, arguments);
    va_end(arguments);
    return written;
}
int countedFprintf(FILE* stream, const char* format, ...) {
    note(entry_fprintf);
    va_list arguments;
    va_start(arguments, format);
    const int written =
        reinterpret_cast<int (*)(FILE*, const char*, va_list)>(systemVfprintf)(stream, format, arguments);
    va_end(arguments);
    return written;
}

BOOL WINAPI ledgerDeleteObject(HGDIOBJ object) {
    const BOOL deleted = reinterpret_cast<decltype(&::DeleteObject)>(entry_DeleteObject.original)(object);
    if (deleted != 0) gdiledger::deleted(object);
    return deleted;
}
BOOL WINAPI ledgerDeleteDC(HDC context) {
    const BOOL deleted = reinterpret_cast<decltype(&::DeleteDC)>(entry_DeleteDC.original)(context);
    if (deleted != 0) gdiledger::deleted(context);
    return deleted;
}

struct Hook {
    Entry* entry;
    void* replacement;
};

FARPROC WINAPI hookedGetProcAddress(HMODULE module, LPCSTR name);

const Hook hooks[] = {
#define SE_HOOK(name) \
    {&entry_##name, reinterpret_cast<void*>(&Forwarder<entry_##name, decltype(&::name)>::call)},
#define SE_ALLOCATOR(name) SE_HOOK(name)
#define SE_LOCK(name) SE_HOOK(name)
#define SE_SYSTEM_CALL(name) SE_HOOK(name)
#define SE_WAIT(name) SE_HOOK(name)
#define SE_DRAWING_OBJECT(name) \
    {&entry_##name, reinterpret_cast<void*>(&Creator<entry_##name, decltype(&::name)>::call)},
#include "import_hook_list.h"
#undef SE_HOOK
    {&entry_malloc, reinterpret_cast<void*>(&countedMalloc)},
    {&entry_calloc, reinterpret_cast<void*>(&countedCalloc)},
    {&entry_realloc, reinterpret_cast<void*>(&countedRealloc)},
    {&entry_free, reinterpret_cast<void*>(&countedFree)},
    {&entry__strdup, reinterpret_cast<void*>(&countedStrdup)},
    {&entry_printf, reinterpret_cast<void*>(&countedPrintf)},
    {&entry_fprintf, reinterpret_cast<void*>(&countedFprintf)},
    {&entry_DeleteObject, reinterpret_cast<void*>(&ledgerDeleteObject)},
    {&entry_DeleteDC, reinterpret_cast<void*>(&ledgerDeleteDC)},
};

Entry entry_GetProcAddress{"GetProcAddress", Kind::systemCall};

const Hook* hookNamed(const char* name) {
    for (const Hook& hook : hooks)
        if (std::strcmp(hook.entry->name, name) == 0) return &hook;
    return nullptr;
}

// A name looked up by the module: the counted function when it is one of ours and already known.
FARPROC WINAPI hookedGetProcAddress(HMODULE module, LPCSTR name) {
    FARPROC found =
        reinterpret_cast<decltype(&::GetProcAddress)>(entry_GetProcAddress.original)(module, name);
    if (found == nullptr || reinterpret_cast<uintptr_t>(name) <= 0xFFFF) return found;  // by ordinal
    const Hook* hook = hookNamed(name);
    if (hook == nullptr) return found;
    if (hook->entry->original == nullptr) hook->entry->original = reinterpret_cast<void*>(found);
    if (hook->entry->original != reinterpret_cast<void*>(found)) return found;  // another DLL's namesake
    return reinterpret_cast<FARPROC>(hook->replacement);
}

bool writeEntry(void** slot, void* value) {
    DWORD previous = 0;
    if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous) == 0) return false;
    *slot = value;
    VirtualProtect(slot, sizeof *slot, previous, &previous);
    return true;
}

// The C runtime's helpers the replacements call, from the DLL whose malloc the module imports.
void findRuntimeHelpers(const char* dll) {
    const HMODULE runtime = GetModuleHandleA(dll);
    if (runtime == nullptr) return;
    const auto find = [runtime](void*& slot, const char* name) {
        if (slot == nullptr) slot = reinterpret_cast<void*>(GetProcAddress(runtime, name));
    };
    find(systemMsize, "_msize");
    find(systemVprintf, "vprintf");
    find(systemVfprintf, "vfprintf");
}

}  // namespace

CallCounter& alloccount::counter() {
    return allocatorCalls;
}

const char* alloccount::method() {
    return "import table";
}

size_t alloccount::bytesInUse() {
    const int64_t bytes = moduleBytes.load(std::memory_order_relaxed);
    return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

CallCounter& lockcount::counter() {
    return lockCalls;
}

int importhooks::install(void* module) {
    auto* base = static_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return -1;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return 0;
    int patched = 0;
    for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         dll->Name != 0; ++dll) {
        const char* dllName = reinterpret_cast<const char*>(base + dll->Name);
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base + (dll->OriginalFirstThunk != 0 ? dll->OriginalFirstThunk : dll->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
            void** slot = reinterpret_cast<void**>(&slots->u1.Function);
            Entry* entry = nullptr;
            void* replacement = nullptr;
            if (std::strcmp(name, "GetProcAddress") == 0) {
                entry = &entry_GetProcAddress;
                replacement = reinterpret_cast<void*>(&hookedGetProcAddress);
            } else if (const Hook* hook = hookNamed(name)) {
                entry = hook->entry;
                replacement = hook->replacement;
            }
            if (entry == nullptr || *slot == replacement) continue;
            if (entry->original == nullptr) entry->original = *slot;
            if (entry->original != *slot) continue;  // a namesake in another DLL: left alone, not counted
            findRuntimeHelpers(dllName);
            if (writeEntry(slot, replacement)) ++patched;
        }
    }
    return patched;
}
