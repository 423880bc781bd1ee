// The walker's stretch loops against its plain per-sample form: same samples, state and host calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "envelope_fixture.h"

namespace {

using namespace envelope_test;

// A random shape: ramps of both signs, flat stages, equal neighbours, the odd huge or zero increment.
std::string randomShape(std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::string text;
    // The first stage is compared with 0, so a repeated level there is a flat stage at 0.
    float last = 0.0f;
    for (int k = 0; k < stageCount; ++k) {
        const int kind = pick(rng);
        // Kinds 0 to 2 repeat the previous level. Others are rounded to 64ths, which
        // std::to_string writes exactly: 1/64 is 0.015625, just the six decimals it prints.
        float level = kind < 3 ? last : std::round(unit(rng) * 64.0f) / 64.0f;
        // Negative zero compares equal to zero but has different bits, which the bitwise
        // comparison of the outputs can tell apart.
        if (kind == 9) level = -0.0f;
        text += std::to_string(level) + ",";
        // Equality decides this, not kind, so levels that match by chance, or -0 after 0, also get
        // a hold length. It is a multiple of 7 from 0 to 63.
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
    // Zero and one appear twice to make plain edges common; the rest add a half, a negative, a
    // negative zero and a value above 1.
    const float values[] = {0.0f, 1.0f, 0.5f, -1.0f, 0.0f, 1.0f, -0.0f, 2.0f};
    std::uniform_int_distribution<int> which(0, 7), run(1, 60);
    // The inner loop advances i. A run is at least 1, so the outer loop ends, and the last run is
    // cut at the length.
    for (size_t i = 0; i < length;) {
        const float v = values[which(rng)];
        for (int n = run(rng); n > 0 && i < length; --n) gate[i++] = v;
    }
    return gate;
}

void expectSameCalls(const FakeHost& a, const FakeHost& b, int trial) {
    // A failed ASSERT leaves this helper but not the calling test; it stops here because the loop
    // indexes both lists by the size of one.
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
    // The fixed seed makes a failing trial repeatable with the same standard library.
    const int32_t blockSizes[] = {1, 2, 3, 7, 64, 333, 1024};
    // Segment 8 is the None entry, and modulation type 2 lies outside the two listed choices, so
    // an unlisted value is covered as well.
    std::uniform_int_distribution<int> seg(0, 8), coin(0, 1), type(0, 2);
    for (int trial = 0; trial < 300; ++trial) {
        const std::string shape = randomShape(rng);
        const int32_t block = blockSizes[trial % 7];
        const auto sustain = static_cast<int16_t>(seg(rng));
        // Folds 8 onto 0, so the end is one of the stages 0 to 7.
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
        // Set before start, so the reference host uses the per-sample form from its first sample.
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
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as equal
        // with ==, but differ here.
        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
            << "trial " << trial << " shape " << shape << " sustain " << sustain << " end " << end;
        expectSameCalls(fast.host, plain.host, trial);
        // Equal samples could still hide counters that have drifted apart and would matter only in
        // a later run, so the final state is compared too.
        EXPECT_EQ(fast.module().stage, plain.module().stage);
        EXPECT_EQ(fast.module().holdCounter, plain.module().holdCounter);
        EXPECT_EQ(fast.module().idleCountdown, plain.module().idleCountdown);
        EXPECT_EQ(fast.module().running, plain.module().running);
    }
}

// Calls of 1 to 40 samples, with the stage settings, Invert, Amp/Mod and the shape changing between
// calls (now and then written without a pin event). The walker keeps what it derives from the pins from
// one call to the next; the per-sample form derives it on every call, so a change the fast form missed
// shows here.
TEST(EnvelopeStretch, MatchesThePerSampleFormWhenSettingsChangeBetweenSmallCalls) {
    std::mt19937 rng(20261223);
    // Segments -1 and 9 lie just outside the listed 0 to 8, so settings out of range are exercised
    // too.
    std::uniform_int_distribution<int> seg(-1, 9), coin(0, 1), type(0, 2), length(1, 40), change(0, 11);
    for (int trial = 0; trial < 120; ++trial) {
        const std::string shape = randomShape(rng);
        const auto gateSamples = randomGate(rng, 6000);
        EnvelopeHost fast, plain;
        plain.module().perSampleReference = true;
        const int32_t modState = coin(rng) ? SE_STATE_STREAMING : SE_STATE_ONE_OFF;
        // The block of 40 matches the longest call drawn below, so the host's buffers can hold any
        // of them.
        for (EnvelopeHost* e : {&fast, &plain}) e->start(shape, 2, 5, 40, SE_STATE_STREAMING, modState);
        std::vector<float> a, b;
        for (size_t at = 0; at < gateSamples.size();) {
            const auto n = std::min(static_cast<size_t>(length(rng)), gateSamples.size() - at);
            // The same change for both hosts: a list pin with its event, one written without, or a shape.
            const int what = change(rng);
            const auto value = static_cast<int16_t>(what == 9 ? type(rng) : seg(rng));
            // Drawn once, outside the loop over the hosts; drawing inside it would advance the
            // generator and give the two hosts different shapes.
            const std::string newShape = what == 11 ? randomShape(rng) : std::string();
            for (EnvelopeHost* e : {&fast, &plain}) {
                if (what <= 5) {
                    const Pin pins[] = {sustainSeg, endSeg, modulatedSeg, invert, ampMod, modulationType};
                    // Invert and Amp/Mod are reduced to 0 or 1 by their lowest bit, so 9 and -1
                    // both become 1. The other pins receive the drawn value as it is.
                    e->setList(pins[what], what >= 3 && what <= 4 ? static_cast<int16_t>(value & 1) : value);
                } else if (what == 6) {
                    // No event follows, so the fast form has to notice the new value by itself on
                    // the next call.
                    e->host.setValue(sustainSeg, value);
                } else if (what == 7) {
                    e->host.setValue(endSeg, value);
                } else if (what == 11) {
                    e->host.setText(envParams, newShape);
                    e->host.pinState(envParams, SE_STATE_ONE_OFF);
                }
            }
            for (auto [e, result] : {std::pair{&fast, &a}, std::pair{&plain, &b}}) {
                for (size_t i = 0; i < n; ++i) {
                    // Inputs are indexed by at + i, so gate and sine carry on across calls
                    // whatever the call lengths are.
                    e->host.buffer(gate)[i] = gateSamples[at + i];
                    e->host.buffer(modulation)[i] = 0.3f * std::sin(0.02f * static_cast<float>(at + i));
                }
                e->host.process(0, static_cast<int32_t>(n));
                // Just the first n samples belong to this call; the buffer beyond them may hold
                // output of a longer one.
                result->insert(result->end(), e->host.buffer(out).begin(),
                               e->host.buffer(out).begin() + static_cast<long>(n));
            }
            at += n;
        }
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "trial " << trial;
        expectSameCalls(fast.host, plain.host, trial);
        EXPECT_EQ(fast.module().stage, plain.module().stage) << trial;
        EXPECT_EQ(fast.module().holdCounter, plain.module().holdCounter) << trial;
        EXPECT_EQ(fast.module().idleCountdown, plain.module().idleCountdown) << trial;
        EXPECT_EQ(fast.module().running, plain.module().running) << trial;
        // Compared as bytes, like the output, so that a difference in the sign of zero is not
        // missed.
        EXPECT_EQ(std::memcmp(&fast.module().currentLevel, &plain.module().currentLevel, sizeof(float)), 0)
            << trial;
        EXPECT_EQ(std::memcmp(&fast.module().previousGate, &plain.module().previousGate, sizeof(float)), 0)
            << trial;
    }
}

}  // namespace
