// Keeps every floating-point exception masked for the span of one call into a module and gives the
// host back its own floating-point environment afterwards.
#pragma once

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

// A host may unmask exceptions (to catch its own faults); a module's arithmetic on an infinite or NaN
// sample would then trap inside the module. When the host had unmasked any, its masks and flags are
// as before when the call returns and flags raised inside the call are dropped; when all were masked
// nothing is touched, and the call leaves flags as any masked arithmetic does.
class SEMaskedExceptions {
public:
#if defined(__x86_64__)
    // One register read when everything is masked already, as in every host's default environment.
    // Only the SSE unit is switched: the deliverables do all their arithmetic there and contain no x87
    // instruction (a test checks the built libraries), so x87 masks cannot make them trap, and the x87
    // control word is slow to load.
    SEMaskedExceptions() : sse_(_mm_getcsr()) {
        if ((sse_ & sseMasks) != sseMasks) _mm_setcsr(sse_ | sseMasks);
    }
    ~SEMaskedExceptions() {
        if ((sse_ & sseMasks) != sseMasks) _mm_setcsr(sse_);
    }
#else
    SEMaskedExceptions() {
        held_ = feholdexcept(&saved_) == 0;
    }
    ~SEMaskedExceptions() {
        if (held_) fesetenv(&saved_);
    }
#endif
    SEMaskedExceptions(const SEMaskedExceptions&) = delete;
    SEMaskedExceptions& operator=(const SEMaskedExceptions&) = delete;

private:
#if defined(__x86_64__)
    static constexpr uint32_t sseMasks = 0x1F80u;  // MXCSR bits 7 to 12
    uint32_t sse_;
#else
    fenv_t saved_{};
    bool held_ = false;
#endif
};
