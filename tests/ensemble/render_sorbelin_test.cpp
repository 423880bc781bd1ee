// modhost on Sorbelin: its description and pin table, renders of an input file under On/Off patterns
// (from --at changes and from a file) that equal the per-sample rule sample for sample at any block
// size, and the tail and suspension in the trace.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "float_bits.h"
#include "modhost_fixture.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using namespace ensemble_test;

// A chord of three naive sawtooth tones, as the demo makes it.
std::vector<float> sawChord(size_t length, float rate) {
    const float frequencies[] = {220.0f, 277.18f, 329.63f};
    std::vector<float> chord(length, 0.0f);
    for (float f : frequencies) {
        float phase = 0.0f;
        for (float& x : chord) {
            x += 0.25f * (2.0f * phase - 1.0f);
            phase += f / rate;
            if (phase >= 1.0f) phase -= 1.0f;
        }
    }
    return chord;
}

// On/Off as modhost plays `--at` changes: each value holds from its sample on.
std::vector<float> steps(size_t length, const std::vector<std::pair<size_t, float>>& changes) {
    std::vector<float> sw(length, 0.0f);
    for (const auto& [at, value] : changes) std::fill(sw.begin() + static_cast<long>(at), sw.end(), value);
    return sw;
}

// What the per-sample rule gives for these signals from a fresh activation at `rate`.
std::vector<float> expectedOutput(const std::vector<float>& in, const std::vector<float>& sw, float rate) {
    PreparedEngine e(rate);
    std::vector<float> out(in.size());
    e.engine.processPerSample(in.data(), sw.data(), out.data(), static_cast<int32_t>(in.size()));
    return out;
}

void expectSameSamples(const std::vector<float>& got, const std::vector<float>& expected,
                       const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(bitsOf(got[i]), bitsOf(expected[i])) << what << " sample " << i;
}

using SorbelinRenderTest = ModhostTest;

TEST_F(SorbelinRenderTest, InfoShowsTheDescriptionAndPinTable) {
    const ModhostResult result = run({"info", SORBELIN_PATH});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("name:         Sorbelin\n"));
    EXPECT_THAT(result.out, HasSubstr("identifier:   morvane Sorbelin 1.0.3+\n"));
    EXPECT_THAT(result.out, HasSubstr("about:        Sorbelin V1.0.4\n"));
    EXPECT_THAT(result.out, HasSubstr("sdk version:  2230\n"));
    EXPECT_THAT(result.out, HasSubstr("kinds:        1\n"));
    EXPECT_THAT(result.out, HasSubstr("0      0    Input   in   audio  0x0    \"0\"      -\n"));
    EXPECT_THAT(result.out, HasSubstr("1      1    On/Off  in   audio  0x0    \"0\"      -\n"));
    EXPECT_THAT(result.out, HasSubstr("2      2    Output  out  audio  0x0    -        -\n"));
    const ModhostResult json = run({"info", SORBELIN_PATH, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_THAT(json.out, HasSubstr("\"kinds\":[1]"));
    EXPECT_THAT(json.out,
                HasSubstr("{\"index\":1,\"name\":\"On/Off\",\"direction\":\"in\",\"kind\":\"audio\","
                          "\"default\":\"0\",\"list\":null,\"flags\":0}"));
}

// An input file through On/Off switched on, off and on again (-1 counts as on) by --at changes, at
// block sizes that split the crossfades anywhere.
TEST_F(SorbelinRenderTest, InputFileWithOnOffSwitchedByAtChanges) {
    const std::vector<float> chord = sawChord(9000, 44100.0f);
    writeWav(path("chord.wav"), 44100, {chord});
    const std::vector<float> expected = expectedOutput(
        chord, steps(chord.size(), {{500, 1.0f}, {2600, 0.0f}, {3100, -1.0f}, {8000, 0.0f}}), 44100.0f);
    for (const char* block : {"1024", "64", "7", "1"}) {
        const ModhostResult result = run(
            {"render", SORBELIN_PATH, "-o", "wet.wav", "--block", block, "--input", "Input=chord.wav", "--at",
             "500:On/Off=1", "--at", "2600:On/Off=0", "--at", "3100:On/Off=-1", "--at", "8000:On/Off=0"});
        ASSERT_EQ(result.status, 0) << result.err;
        expectSameSamples(wav("wet.wav").channels.at(0), expected, std::string("block ") + block);
    }
}

// On/Off streamed from a second channel, toggling fast enough to cut ramps short, at another rate.
TEST_F(SorbelinRenderTest, OnOffStreamedFromAFile) {
    const std::vector<float> chord = sawChord(6000, 48000.0f);
    std::vector<float> sw(chord.size(), 0.0f);
    for (size_t i = 0; i < sw.size(); ++i)
        sw[i] = (i / 700) % 3 == 1 ? 0.0f : ((i / 700) % 2 == 0 ? 1.0f : 0.5f);
    writeWav(path("signals.wav"), 48000, {chord, sw});
    const ModhostResult result =
        run({"render", SORBELIN_PATH, "-o", "wet.wav", "--rate", "48000", "--block", "100", "--input",
             "Input=signals.wav:0", "--input", "On/Off=signals.wav:1"});
    ASSERT_EQ(result.status, 0) << result.err;
    expectSameSamples(wav("wet.wav").channels.at(0), expectedOutput(chord, sw, 48000.0f), "streamed On/Off");
}

// Constant inputs: the tail runs until the crossfade started by the last change has run out (at least a
// block), the output is announced constant from there, then the module asks to be suspended and modhost stops
// calling it. What it holds is what the rule goes on giving.
TEST_F(SorbelinRenderTest, TailAndSuspensionWithConstantInputs) {
    for (const char* block : {"1024", "256"}) {
        const ModhostResult result =
            run({"render", SORBELIN_PATH, "-o", "out.wav", "--length", "4000", "--block", block, "--set",
                 "Input=0.5", "--at", "100:On/Off=1", "--trace", "trace.txt"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<std::string> trace = lines("trace.txt");
        EXPECT_THAT(trace, Contains("> 0 PinState pin=0 state=1 value=0.5"));
        EXPECT_THAT(trace, Contains("0 AnnounceOutput pin=2 state=2 time=0"));
        EXPECT_THAT(trace, Contains("0 RoutineReplaced processTail"));
        EXPECT_THAT(trace, Contains("100 AnnounceOutput pin=2 state=2 time=100"));
        // Constant from the sample on which the tail runs out: 1024 or 1001 samples after the change.
        EXPECT_THAT(linesStartingWith(trace, "1"),
                    Contains(std::string(block) == "1024" ? "1024 AnnounceOutput pin=2 state=1 time=1124"
                                                          : "1024 AnnounceOutput pin=2 state=1 time=1101"));
        const std::vector<std::string> suspended = linesStartingWith(trace, "! ");
        ASSERT_EQ(suspended.size(), 1u) << block;
        // Counted from the change on sample 100: 1024 samples with blocks of 1024 (suspended at the end
        // of the block that reaches 1124, i.e. at 2048), the crossfade's 1001 with blocks of 256 (1280).
        EXPECT_EQ(suspended[0],
                  std::string("! ") + (std::string(block) == "1024" ? "2048" : "1280") + " Suspended");
        expectSameSamples(
            wav("out.wav").channels.at(0),
            expectedOutput(std::vector<float>(4000, 0.5f), steps(4000, {{100, 1.0f}}), 44100.0f),
            std::string("block ") + block);
    }
}

TEST_F(SorbelinRenderTest, AStreamedInputKeepsItRunning) {
    writeWav(path("chord.wav"), 44100, {sawChord(3000, 44100.0f)});
    const ModhostResult result = run({"render", SORBELIN_PATH, "-o", "out.wav", "--input", "Input=chord.wav",
                                      "--at", "10:On/Off=1", "--trace", "trace.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_THAT(trace, Contains("0 AnnounceOutput pin=2 state=2 time=0"));
    EXPECT_THAT(trace, Contains("10 AnnounceOutput pin=2 state=2 time=10"));
    EXPECT_TRUE(linesStartingWith(trace, "! ").empty());
    EXPECT_THAT(trace, ::testing::Not(Contains(HasSubstr("processTail"))));
}

}  // namespace
