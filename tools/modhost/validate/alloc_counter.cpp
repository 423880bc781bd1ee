// The allocation counter behind alloccount: replacements of the malloc family and of the global operator
// new and delete in modhost, or, where AddressSanitizer owns the allocator, its malloc and free hooks
// (which see every allocation, operator new's included). Modules resolve these symbols to modhost's.
#include "alloc_counter.h"

#include <malloc.h>

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define SE_COUNT_WITH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SE_COUNT_WITH_SANITIZER_HOOKS 1
#endif
#endif

namespace {

// Constant-initialised, so it counts correctly even for calls made before main.
CallCounter calls;

inline void note() {
    calls.note();
}

}  // namespace

CallCounter& alloccount::counter() {
    return calls;
}

#if defined(SE_COUNT_WITH_SANITIZER_HOOKS)

// Declared here: GCC installs the sanitizer runtime without its headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void onMalloc(const volatile void*, size_t) {
    note();
}
void onFree(const volatile void*) {
    note();
}
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

}  // namespace

extern "C" size_t __sanitizer_get_current_allocated_bytes();

const char* alloccount::method() {
    return hooksInstalled != 0 ? "sanitizer hooks" : "none (the sanitizer refused its hooks)";
}

size_t alloccount::bytesInUse() {
    return __sanitizer_get_current_allocated_bytes();
}

#else

// glibc's own allocator under the names it exports for exactly this use.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* pointer);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) noexcept {
    note();
    return __libc_malloc(size);
}
void free(void* pointer) noexcept {
    note();
    __libc_free(pointer);
}
void* calloc(size_t count, size_t size) noexcept {
    note();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) noexcept {
    note();
    return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
    note();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) noexcept {
    note();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) return 12;  // ENOMEM
    *result = pointer;
    return 0;
}
}

// operator new and delete over the counted malloc, so a module with a C++ runtime of its own is seen too.
void* operator new(size_t size) {
    void* pointer = malloc(size != 0 ? size : 1);
    if (pointer == nullptr) throw std::bad_alloc();
    return pointer;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return malloc(size != 0 ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return malloc(size != 0 ? size : 1);
}
void operator delete(void* pointer) noexcept {
    free(pointer);
}
void operator delete[](void* pointer) noexcept {
    free(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    free(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    free(pointer);
}

const char* alloccount::method() {
    return "allocator replacement";
}

size_t alloccount::bytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // chunks in the arenas and those mapped on their own
}

#endif
