// A host that unmasks floating-point exceptions: the kit masks them for each call into the module and
// gives the host its own environment back afterwards.
#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <new>

#include "fake_host.h"
#include "se_module_base.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

// Whether every exception is masked where the arithmetic runs: the SSE unit on x86-64 (the kit leaves
// the x87 unit alone, which the deliverables never use), the whole environment elsewhere.
bool allMaskedHere() {
#if defined(__x86_64__)
    return (_mm_getcsr() & 0x1F80u) == 0x1F80u;
#else
    return fegetexcept() == 0;
#endif
}

// Multiplies its input by zero, which is an invalid operation for an infinite sample, in its routine
// and in its pin reaction, and notes what it saw of the environment.
class ZeroTimesModule : public SEModule_base {
public:
    using SEModule_base::SEModule_base;

    bool describePin(int32_t index, SEPinDeclaration& d) override {
        if (index < 0 || index >= 2) return false;
        d.variableAddress = index == 0 ? &input : &output;
        d.kind = SE_KIND_AUDIO;
        d.direction = index == 0 ? SE_DIR_IN : SE_DIR_OUT;
        d.name = index == 0 ? "In" : "Out";
        return true;
    }
    void activate() override {
        SEModule_base::activate();
        setProcessRoutine(SE_ROUTINE(ZeroTimesModule, times));
    }
    void onPinState(int32_t) override { reaction = input[0] * zero; }
    void times(int32_t offset, int32_t count) {
        maskedInside = allMaskedHere();
        for (int32_t i = offset; i < offset + count; ++i) output[i] = input[i] * zero;
    }

    float* input = nullptr;
    float* output = nullptr;
    volatile float zero = 0.0f;
    float reaction = 1.0f;
    bool maskedInside = false;
};

SEPlug* makeZeroTimes(int32_t index, int32_t kind, SEHostCallback callback, void* handle) {
    if (index != 0 || kind != SE_PLUG_AUDIO) return nullptr;
    return (new (std::nothrow) ZeroTimesModule(callback, handle))->plug();
}

// Unmasks invalid operations for its lifetime, as a host hunting its own faults does.
struct UnmaskedInvalid {
    explicit UnmaskedInvalid(bool sseOnly) {
        fegetenv(&before);
        feclearexcept(FE_ALL_EXCEPT);
        if (sseOnly) {
#if defined(__x86_64__)
            _mm_setcsr(_mm_getcsr() & ~0x0080u);
#endif
        } else {
            feenableexcept(FE_INVALID);
        }
    }
    ~UnmaskedInvalid() {
        fesetenv(&before);
    }
    fenv_t before{};
};

#if defined(__x86_64__)
constexpr bool hasSseControl = true;
#else
constexpr bool hasSseControl = false;
#endif

TEST(MaskedExceptions, AnInfiniteSampleDoesNotTrapAndTheHostKeepsItsEnvironment) {
    for (const bool sseOnly : {false, true}) {
        if (sseOnly && !hasSseControl) continue;
        SCOPED_TRACE(sseOnly ? "SSE control register only" : "feenableexcept");
        FakeHost host(makeZeroTimes);
        host.setBlockSize(4);
        host.activate();
        auto& module = *static_cast<ZeroTimesModule*>(host.plug()->object);
        host.buffer(0).assign(4, std::numeric_limits<float>::infinity());
        {
            const UnmaskedInvalid unmasked(sseOnly);
            // A flag the host raised itself stays raised; none raised inside the module reaches it.
            feraiseexcept(FE_DIVBYZERO);
            host.pinState(0, SE_STATE_STREAMING);
            host.process(0, 4);
            EXPECT_TRUE(module.maskedInside);
            EXPECT_TRUE(fetestexcept(FE_DIVBYZERO));
            EXPECT_FALSE(fetestexcept(FE_INVALID));
            if (sseOnly) {
#if defined(__x86_64__)
                EXPECT_EQ(_mm_getcsr() & 0x0080u, 0u) << "invalid operations unmasked again";
#endif
            } else {
                EXPECT_EQ(fegetexcept(), FE_INVALID);
            }
        }
        EXPECT_NE(module.output[0], module.output[0]) << "inf * 0 is NaN";
        EXPECT_NE(module.reaction, module.reaction);
    }
}

}  // namespace
