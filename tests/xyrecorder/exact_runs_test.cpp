// The closed form of repeated additions against the chain itself, for values and increments of every
// sign and size, near the ends of binades and on ties.
#include "exact_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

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

// countUpTo against the loop of additions it stands for.
void expectCountAsTheLoop(float start, float increment, float limit, int32_t most) {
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

TEST(ExactRuns, CountingUpToALimitEqualsTheLoop) {
    Draw draw;
    for (int trial = 0; trial < 20000; ++trial) {
        const float start = draw.value();
        const float increment = std::fabs(draw.increment(start)) * 64.0f;
        const float limit = start + std::fabs(draw.logUniform(-8.0f, 9.0f));
        const int32_t most = 1 + static_cast<int32_t>(draw.random() % 2000);
        ASSERT_NO_FATAL_FAILURE(expectCountAsTheLoop(start, increment, limit, most));
    }
}

// Counters that round at no addition (whole samples counting by 1, multiples of one power of two) take
// one step; near 2^24 units, where the sums start to round, they must still count as the loop does.
TEST(ExactRuns, CountsOfWholeStepsEqualTheLoop) {
    std::mt19937 random{5};
    for (int trial = 0; trial < 20000; ++trial) {
        const float unit = std::exp2(static_cast<float>(static_cast<int32_t>(random() % 40) - 20));
        const float top = trial % 3 == 0 ? 16777216.0f : 4096.0f;
        const float start = unit * std::floor(std::uniform_real_distribution<float>(-top, top)(random));
        const float increment = unit * static_cast<float>(1 + random() % 8);
        const float limit = start + unit * std::uniform_real_distribution<float>(0.0f, 3000.0f)(random);
        const int32_t most = 1 + static_cast<int32_t>(random() % 2000);
        ASSERT_NO_FATAL_FAILURE(expectCountAsTheLoop(start, increment, limit, most));
    }
}

TEST(ExactRuns, FilledSumsEqualTheLoop) {
    Draw draw;
    std::vector<float> sums(2000);
    for (int trial = 0; trial < 20000; ++trial) {
        const float start = trial % 50 == 0 ? 0.0f : draw.value();
        const float increment = draw.increment(start);
        const auto count = static_cast<int32_t>(draw.random() % sums.size());
        const float last = exact_runs::fillSums(sums.data(), start, increment, count);
        float expected = start;
        for (int32_t k = 0; k < count; ++k) {
            expected += increment;
            ASSERT_EQ(bitsOf(sums[static_cast<size_t>(k)]), bitsOf(expected))
                << start << " + " << increment << " at " << k << " of " << count;
        }
        ASSERT_EQ(bitsOf(last), bitsOf(expected)) << start << " + " << increment;
    }
}

}  // namespace
