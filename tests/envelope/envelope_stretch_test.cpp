// The walker's stretch loops against its plain per-sample form: same samples, state and host calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "envelope_fixture.h"

namespace {

using namespace envelope_test;

// A random shape: ramps of both signs, flat stages, equal neighbours, the odd huge or zero increment.
std::string randomShape(std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::string text;
    float last = 0.0f;
    for (int k = 0; k < stageCount; ++k) {
        const int kind = pick(rng);
        float level = kind < 3 ? last : std::round(unit(rng) * 64.0f) / 64.0f;
        if (kind == 9) level = -0.0f;
        text += std::to_string(level) + ",";
        if (k > 0 && level == last)
            text += std::to_string(pick(rng) * 7) + ",";  // hold length
        else if (kind == 3)
            text += "0.,";  // zero increment
        else if (k == 0 && kind < 3)
            text += std::to_string(pick(rng) * 5) + ",";  // flat first stage
        else
            text +=
                std::to_string((level >= last ? 1.0f : -1.0f) * (0.5f + unit(rng)) / (1 + pick(rng) * 9)) +
                ",";
        last = level;
    }
    return text;
}

std::vector<float> randomGate(std::mt19937& rng, size_t length) {
    std::vector<float> gate(length);
    const float values[] = {0.0f, 1.0f, 0.5f, -1.0f, 0.0f, 1.0f, -0.0f, 2.0f};
    std::uniform_int_distribution<int> which(0, 7), run(1, 60);
    for (size_t i = 0; i < length;) {
        const float v = values[which(rng)];
        for (int n = run(rng); n > 0 && i < length; --n) gate[i++] = v;
    }
    return gate;
}

void expectSameCalls(const FakeHost& a, const FakeHost& b, int trial) {
    ASSERT_EQ(a.calls.size(), b.calls.size()) << trial;
    for (size_t i = 0; i < a.calls.size(); ++i) {
        EXPECT_EQ(a.calls[i].opcode, b.calls[i].opcode) << trial << " call " << i;
        EXPECT_EQ(a.calls[i].clock, b.calls[i].clock) << trial << " call " << i;
        EXPECT_EQ(a.calls[i].value, b.calls[i].value) << trial << " call " << i;
        EXPECT_EQ(a.calls[i].pointer, b.calls[i].pointer) << trial << " call " << i;
        EXPECT_EQ(a.calls[i].routine, b.calls[i].routine) << trial << " call " << i;
    }
}

TEST(EnvelopeStretch, MatchesThePerSampleFormBitForBit) {
    std::mt19937 rng(20261222);
    const int32_t blockSizes[] = {1, 2, 3, 7, 64, 333, 1024};
    std::uniform_int_distribution<int> seg(0, 8), coin(0, 1), type(0, 2);
    for (int trial = 0; trial < 300; ++trial) {
        const std::string shape = randomShape(rng);
        const int32_t block = blockSizes[trial % 7];
        const auto sustain = static_cast<int16_t>(seg(rng));
        const auto end = static_cast<int16_t>(seg(rng) % 8);
        const auto modulated = static_cast<int16_t>(seg(rng));
        const auto invertOn = static_cast<int16_t>(coin(rng));
        const auto holdMode = static_cast<int16_t>(coin(rng));
        const auto modType = static_cast<int16_t>(type(rng));
        const int32_t modState = coin(rng) ? SE_STATE_STREAMING : SE_STATE_ONE_OFF;
        const auto gate = randomGate(rng, 3000);
        std::vector<float> modulationSignal(gate.size());
        for (size_t i = 0; i < gate.size(); ++i)
            modulationSignal[i] = 0.4f * std::sin(0.01f * static_cast<float>(i));

        EnvelopeHost fast, plain;
        plain.module().perSampleReference = true;
        for (EnvelopeHost* e : {&fast, &plain}) {
            e->host.setValue(modulatedSeg, modulated);
            e->host.setValue(modulationType, modType);
            e->host.setValue(invert, invertOn);
            e->host.setValue(ampMod, holdMode);
            e->start(shape, sustain, end, block, SE_STATE_STREAMING, modState);
        }
        const auto a = fast.run(gate, modulationSignal);
        const auto b = plain.run(gate, modulationSignal);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
            << "trial " << trial << " shape " << shape << " sustain " << sustain << " end " << end;
        expectSameCalls(fast.host, plain.host, trial);
        EXPECT_EQ(fast.module().stage, plain.module().stage);
        EXPECT_EQ(fast.module().holdCounter, plain.module().holdCounter);
        EXPECT_EQ(fast.module().idleCountdown, plain.module().idleCountdown);
        EXPECT_EQ(fast.module().running, plain.module().running);
    }
}

}  // namespace
