// A host that unmasks the invalid-operation exception and feeds infinite samples: no deliverable traps,
// and the host gets its own floating-point environment back.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <limits>

#include "loaded_deliverable.h"

namespace {

using namespace hosting_test;

// Run in a child process, so that a trap fails this test alone; exits 0 when all went well.
[[noreturn]] void renderInfinityUnmasked(const Scene& scene) {
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID);
    const Render render = renderOnce(scene, 44100.0f, 44100.0f, std::numeric_limits<float>::infinity());
    const bool restored = fegetexcept() == FE_INVALID && !fetestexcept(FE_INVALID);
    std::exit(restored && !render.empty() ? 0 : 1);
}

TEST(UnmaskedExceptions, AnInfiniteSampleTrapsInNoDeliverable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Scene& scene : scenes())
        EXPECT_EXIT(renderInfinityUnmasked(scene), ::testing::ExitedWithCode(0), "") << scene.name;
}

}  // namespace
