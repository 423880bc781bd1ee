// The C library's own function behind a call modhost defines itself to count it: looked up with
// dlsym(RTLD_NEXT) on first use. No static guard: a guard may itself take a lock. Two threads racing
// here store the same address.
#pragma once

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

template <class Function>
Function nextSymbol(std::atomic<void*>& slot, const char* name) {
    void* function = slot.load(std::memory_order_acquire);
    if (function == nullptr) {
        function = dlsym(RTLD_NEXT, name);
        if (function == nullptr) {
            std::fprintf(stderr, "modhost: the C library has no %s\n", name);
            std::abort();
        }
        slot.store(function, std::memory_order_release);
    }
    return reinterpret_cast<Function>(function);
}
