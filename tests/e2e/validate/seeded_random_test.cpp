// validate's random mapping: fixed values for a seed (so every standard library draws the same checks),
// the bounds included and nothing outside them.
#include "seeded_random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SeededRandom, ASeedGivesTheSameValuesEverywhere) {
    std::mt19937_64 random(1);
    // The generator's words are fixed by the standard; the mapping is ours: word % count, no rejection
    // at these small counts but for words in the last incomplete round.
    std::mt19937_64 words(1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(drawInteger<int>(random, 3, 9), static_cast<int>(3 + words() % 7));
    std::mt19937_64 again(1);
    std::mt19937_64 reference(1);
    for (int i = 0; i < 1000; ++i) {
        const float fraction = static_cast<float>(reference() >> 40) * 0x1p-24f;
        ASSERT_EQ(drawUniform(again, -1.0f, 1.0f), -1.0f + fraction * 2.0f);
    }
}

TEST(SeededRandom, BoundsAreReachedAndKept) {
    std::mt19937_64 random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = drawInteger<int>(random, -2, 2);
        ASSERT_GE(value, -2);
        ASSERT_LE(value, 2);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 5u);
    for (int i = 0; i < 1000; ++i) {
        const int64_t wide = drawInteger<int64_t>(random, INT64_MIN, INT64_MAX);
        (void)wide;  // the whole range: every word is a value
        const int32_t narrow = drawInteger<int32_t>(random, INT32_MIN, INT32_MAX);
        ASSERT_GE(narrow, INT32_MIN);
        const float f = drawUniform(random, -20.0f, 20.0f);
        ASSERT_GE(f, -20.0f);
        ASSERT_LE(f, 20.0f);
    }
    EXPECT_EQ(drawInteger<size_t>(random, 4, 4), 4u);
}

}  // namespace
