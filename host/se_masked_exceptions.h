// Keeps every floating-point exception masked for the span of one call into a module and gives the
// host back its own floating-point environment afterwards.
#pragma once

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

// A host may unmask exceptions (to catch its own faults); a module's arithmetic on an infinite or NaN
// sample would then trap inside the module. On the usual path, with everything masked already, this
// costs two register reads; otherwise the whole environment is saved, held masked with its flags
// cleared, and restored as it was, so flags raised inside the call do not reach the host.
class SEMaskedExceptions {
public:
    SEMaskedExceptions() {
        if (allMasked()) return;
        held_ = feholdexcept(&saved_) == 0;
    }
    ~SEMaskedExceptions() {
        if (held_) fesetenv(&saved_);
    }
    SEMaskedExceptions(const SEMaskedExceptions&) = delete;
    SEMaskedExceptions& operator=(const SEMaskedExceptions&) = delete;

private:
    static bool allMasked() {
#if defined(__x86_64__) || defined(__i386__)
        // The SSE unit (MXCSR mask bits 7 to 12) and the x87 unit (control word bits 0 to 5).
        constexpr uint32_t sseMasks = 0x1F80u;
        constexpr uint16_t x87Masks = 0x3Fu;
        uint16_t control = 0;
        __asm__ volatile("fnstcw %0" : "=m"(control));
        return (_mm_getcsr() & sseMasks) == sseMasks && (control & x87Masks) == x87Masks;
#elif defined(__GLIBC__)
        return fegetexcept() == 0;
#else
        return false;
#endif
    }

    fenv_t saved_{};
    bool held_ = false;
};
