// Every rate and every table: phases stay inside the table, reads inside the line, outputs finite,
// and the chunked forms still equal the per-sample rule, also for an instance whose rate differs
// from the one the shared table was built for.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine_fixture.h"
#include "ensemble_fixture.h"
#include "sine_table.h"

namespace {

using namespace ensemble_test;
using ensemble::RenderForm;

struct Case {
    float tableRate;  // 0: the engine builds the table for its own rate
    float rate;
};

std::string nameOf(const Case& c) {
    return "table " + std::to_string(c.tableRate) + " rate " + std::to_string(c.rate);
}

TEST(EnsembleRates, EveryRateAndTableStaysInsideTheLineAndTheTable) {
    const Case cases[] = {
        {0, 1.0f},
        {0, 3.0f},
        {0, 5.0f},
        {0, 1000.0f},
        {0, 138378.0f},
        {0, 138400.0f},
        {0, 192000.0f},
        {0, 384000.0f},
        {0, 1e6f},
        {0, 3e38f},
        {192000.0f, 44100.0f},
        {192000.0f, 8000.0f},
        {384000.0f, 44100.0f},
        {8000.0f, 192000.0f},
        {44100.0f, 22050.0f},
        {22050.0f, 44100.0f},
    };
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    std::vector<float> in(20000), sw(in.size(), 1.0f);
    for (float& x : in) x = any(rng);
    for (const Case& c : cases) {
        ASSERT_EQ(ensemble::sineTableHolders(), 0);
        std::unique_ptr<PreparedEngine> holder;
        if (c.tableRate > 0.0f) holder = std::make_unique<PreparedEngine>(c.tableRate);
        PreparedEngine plain(c.rate);
        std::vector<std::unique_ptr<PreparedEngine>> others;
        others.push_back(std::make_unique<PreparedEngine>(c.rate, RenderForm::chunked));
        others.push_back(std::make_unique<PreparedEngine>(c.rate, RenderForm::chunkedVector128));
        if (__builtin_cpu_supports("avx2"))
            others.push_back(std::make_unique<PreparedEngine>(c.rate, RenderForm::chunkedAvx2));

        std::vector<float> expected(in.size()), got(in.size());
        for (size_t at = 0; at < in.size(); at += 500) {
            plain.engine.processPerSample(in.data() + at, sw.data() + at, expected.data() + at, 500);
            for (float phase : plain.engine.lfoPhase)
                ASSERT_TRUE(phase >= 0.0f && phase <= 8000.0f) << nameOf(c);
        }
        for (float y : expected) ASSERT_TRUE(std::isfinite(y)) << nameOf(c);
        for (auto& other : others) {
            for (size_t at = 0; at < in.size(); at += 500)
                other->engine.process(in.data() + at, sw.data() + at, got.data() + at, 500);
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(bitsOf(got[i]), bitsOf(expected[i])) << nameOf(c) << " " << i;
        }
    }
}

// The chunked forms run at every rate, whichever table the instance shares: reading the line itself
// where every delay leaves room for a whole chunk inside it, a run's history elsewhere. Only a rate whose
// delays are beyond any float position's whole part (or infinite) leaves the per-sample rule alone.
TEST(EnsembleRates, TheChunkedFormsAreUsedAtEveryRateAndWithEveryTable) {
    enum Reads { perSampleOnly, line, history };
    const struct {
        float tableRate;  // 0: the engine builds the table for its own rate
        float rate;
        Reads reads;
    } cases[] = {{0, 1.0f, history},
                 {0, 8000.0f, line},
                 {0, 44100.0f, line},
                 {0, 48000.0f, line},
                 {0, 96000.0f, history},
                 {0, 130000.0f, history},
                 {0, 192000.0f, history},
                 {0, 384000.0f, history},
                 {0, 1e6f, history},
                 {0, 3e38f, perSampleOnly},
                 {44100.0f, 192000.0f, history},
                 {8000.0f, 22050.0f, line},
                 {192000.0f, 44100.0f, history},
                 {384000.0f, 8000.0f, history}};
    for (const auto& c : cases) {
        std::unique_ptr<PreparedEngine> holder;
        if (c.tableRate > 0.0f) holder = std::make_unique<PreparedEngine>(c.tableRate);
        PreparedEngine e(c.rate);
        const Reads reads = e.engine.chunkLimit == 0  ? perSampleOnly
                            : e.engine.throughHistory ? history
                                                      : line;
        EXPECT_EQ(reads, c.reads) << nameOf({c.tableRate, c.rate});
        EXPECT_LE(e.engine.chunkLimit, 64);
    }
}

}  // namespace
