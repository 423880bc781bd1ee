// The closed form of repeated additions against the chain itself, for values and increments of every
// sign and size, near the ends of binades and on ties.
#include "exact_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Values and increments drawn over many binades, with some right at a binade's end or an exact tie.
struct Draw {
    std::mt19937 random{17};
    float logUniform(float lowExponent, float highExponent) {
        const float e = std::uniform_real_distribution<float>(lowExponent, highExponent)(random);
        const float sign = random() % 2 == 0 ? 1.0f : -1.0f;
        return sign * std::exp2(e);
    }
    float value() {
        const float sign = random() % 2 == 0 ? 1.0f : -1.0f;
        const float power = std::exp2(static_cast<float>(random() % 20) - 5.0f);
        float near = power;
        switch (random() % 4) {
            case 0:  // a few ulps below a power of two
                for (uint32_t k = random() % 40; k > 0; --k) near = std::nextafter(near, 0.0f);
                return sign * near;
            case 1:  // a power of two or a few ulps above
                for (uint32_t k = random() % 40; k > 0; --k) near = std::nextafter(near, INFINITY);
                return sign * near;
            default:
                return logUniform(-10.0f, 10.0f);
        }
    }
    float increment(float value) {
        const float ulp = std::nextafter(std::fabs(value), INFINITY) - std::fabs(value);
        const float sign = random() % 2 == 0 ? 1.0f : -1.0f;
        switch (random() % 4) {
            case 0:  // exactly half an ulp of the value's binade off a whole number of ulps: a tie
                return sign * ulp * (static_cast<float>(random() % 7) + 0.5f);
            case 1:  // a few ulps, so that a run reaches the binade's ends
                return ulp * std::uniform_real_distribution<float>(-20.0f, 20.0f)(random);
            default:
                return logUniform(-30.0f, 4.0f);
        }
    }
};

TEST(ExactRuns, ClosedFormEqualsTheChainOfAdditions) {
    Draw draw;
    for (int trial = 0; trial < 20000; ++trial) {
        const float value = draw.value();
        const float increment = draw.increment(value);
        float step = 0.0f;
        const int32_t run = exact_runs::exactAdditions(value, increment, 300, step);
        float chain = value;
        for (int32_t k = 1; k <= run; ++k) {
            chain += increment;
            ASSERT_EQ(bitsOf(chain), bitsOf(value + static_cast<float>(k) * step))
                << "value " << value << " increment " << increment << " k " << k << " of " << run;
        }
    }
}

TEST(ExactRuns, CountingUpToALimitEqualsTheLoop) {
    Draw draw;
    for (int trial = 0; trial < 20000; ++trial) {
        const float start = draw.value();
        const float increment = std::fabs(draw.increment(start)) * 64.0f;
        const float limit = start + std::fabs(draw.logUniform(-8.0f, 9.0f));
        const int32_t most = 1 + static_cast<int32_t>(draw.random() % 2000);
        float expected = start;
        int32_t expectedCount = 0;
        while (expectedCount < most && !(expected >= limit)) {
            expected += increment;
            ++expectedCount;
        }
        float counter = start;
        const int32_t count = exact_runs::countUpTo(counter, increment, limit, most);
        ASSERT_EQ(count, expectedCount) << start << " + " << increment << " up to " << limit;
        ASSERT_EQ(bitsOf(counter), bitsOf(expected)) << start << " + " << increment << " up to " << limit;
    }
}

}  // namespace
