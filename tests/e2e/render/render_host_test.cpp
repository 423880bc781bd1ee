// modhost render's host side, shown by the probe module: pin values of every kind reach the module,
// positions skip the GUI object's pins, blocks split on changes, unwritten samples are held and
// reported, suspension is honoured, and the tempo reaches the module.
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

#include "modhost_fixture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The probe's array positions: "Swatch" (index 1) belongs to the GUI object and has none.
enum Position { inPos, levelPos, modePos, countPos, flagPos, labelPos, outPos, clockPos };

std::vector<std::string> probe(const std::vector<std::string>& extra) {
    return renderArguments(PROBE_PATH, extra);
}

std::vector<float> ramp(size_t from, size_t to) {
    std::vector<float> values;
    for (size_t i = from; i < to; ++i) values.push_back(static_cast<float>(i));
    return values;
}

std::string hexOfDouble(double value) {
    unsigned char bytes[8];
    std::memcpy(bytes, &value, sizeof bytes);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) text += {digits[byte >> 4], digits[byte & 0xF]};
    return text;
}

using HostRenderTest = ModhostTest;

// The probe echoes each pin event as "pinv": position, state, then the bytes at the pin's variable.
TEST_F(HostRenderTest, ValuesOfEveryKindReachTheModule) {
    struct Case {
        std::string set;
        std::string echo;
    };
    const Case cases[] = {
        {"Level=0.5", "0101 0000003f"},
        {"2=-1.5e3", "0101 0080bbc4"},  // by declaration index
        {"level=1", "0101 0000803f"},   // the one name that matches ignoring case
        {"Mode=Rest", "0201 0200"},     // a label of the list text
        {"Mode=-32768", "0201 0080"},
        {"Count=-2", "0301 feffffff"},
        {"Count=+2147483647", "0301 ffffff7f"},
        {"Flag=false", "0401 00"},
        {"Flag=true", "0401 01"},
        {"Label=a=b, c", "0501 613d622c2063"},
        {"Label=", "0501"},
    };
    for (const Case& c : cases) {
        const ModhostResult result = run(probe({"--length", "1", "--set", c.set}));
        ASSERT_EQ(result.status, 0) << c.set << ": " << result.err;
        std::string data = c.echo;
        data.erase(std::remove(data.begin(), data.end(), ' '), data.end());
        EXPECT_THAT(lines("trace.txt"),
                    Contains(HasSubstr("MessageToGui id=pinv bytes=" + std::to_string(data.size() / 2) +
                                       " data=" + data)))
            << c.set;
    }
}

TEST_F(HostRenderTest, DefaultsFillEveryInputAndPositionsSkipGuiPins) {
    ASSERT_EQ(run(probe({"--length", "1"})).status, 0);
    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_THAT(linesStartingWith(trace, "0 MessageToGui id=pinv"),
                ElementsAre("0 MessageToGui id=pinv bytes=2 data=0001",  // In: audio, nothing at the variable
                            "0 MessageToGui id=pinv bytes=6 data=01010000803e",             // Level "0.25"
                            "0 MessageToGui id=pinv bytes=4 data=02010000 float=3.62e-43",  // Mode "0"
                            "0 MessageToGui id=pinv bytes=6 data=030100000000",  // Count "" reads 0
                            "0 MessageToGui id=pinv bytes=3 data=040101",        // Flag "1"
                            "0 MessageToGui id=pinv bytes=7 data=0501"
                            "70726f6265"));  // Label "probe"
    EXPECT_THAT(trace, Contains("0 PinTotal -> 9"));
    EXPECT_THAT(linesStartingWith(trace, "0 BufferAddress"),
                ElementsAre("0 BufferAddress pin=0", "0 BufferAddress pin=6", "0 BufferAddress pin=7"));
    EXPECT_THAT(trace, Contains("> 0 PinState pin=5 state=1 value=\"probe\""));
}

// Both outputs, in pin order: Out = In + Level and Clock = the sample clock the module was told.
TEST_F(HostRenderTest, ChangesSplitTheBlockOnTheirExactSample) {
    const ModhostResult result = run(probe(
        {"--length", "40", "--block", "16", "--at", "21:Level=1", "--at", "21:In=2", "--at", "32:Level=-1"}));
    ASSERT_EQ(result.status, 0) << result.err;
    const WavData out = wav("out.wav");
    ASSERT_EQ(out.channels.size(), 2u);
    std::vector<float> expected(40, 0.25f);
    std::fill(expected.begin() + 21, expected.begin() + 32, 3.0f);
    std::fill(expected.begin() + 32, expected.end(), 1.0f);
    EXPECT_EQ(out.channels[0], expected);
    EXPECT_EQ(out.channels[1], ramp(0, 40));

    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_THAT(linesStartingWith(trace, "> 16 "), ElementsAre("> 16 Process offset=0 count=5"));
    EXPECT_THAT(linesStartingWith(trace, "> 21 "),
                ElementsAre("> 21 PinState pin=1 state=1 value=1", "> 21 PinState pin=0 state=1 value=2",
                            "> 21 Process offset=5 count=11"));
    EXPECT_THAT(linesStartingWith(trace, "> 32 "),
                ElementsAre("> 32 PinState pin=1 state=1 value=-1", "> 32 Process offset=0 count=8"));
}

// "Gap" writes only the first half of each call without announcing its outputs constant.
TEST_F(HostRenderTest, UnwrittenSamplesHoldTheLastValueAndAreReported) {
    const ModhostResult result =
        run(probe({"--length", "12", "--block", "4", "--set", "Mode=Gap", "--at", "9:Level=2"}));
    ASSERT_EQ(result.status, 0) << result.err;
    const WavData out = wav("out.wav");
    // The call [8, 9) writes nothing; the one from the change on sample 9 writes only sample 9.
    EXPECT_EQ(out.channels.at(1), (std::vector<float>{0, 1, 1, 1, 4, 5, 5, 5, 5, 9, 9, 9}));
    EXPECT_EQ(out.channels.at(0), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f,
                                                      0.25f, 2.0f, 2.0f, 2.0f}));
    EXPECT_THAT(
        linesStartingWith(lines("trace.txt"), "! "),
        ElementsAre(
            "! 0 Unwritten pin=6 count=2 first=2 last=3", "! 0 Unwritten pin=7 count=2 first=2 last=3",
            "! 4 Unwritten pin=6 count=2 first=6 last=7", "! 4 Unwritten pin=7 count=2 first=6 last=7",
            "! 8 Unwritten pin=6 count=1 first=8 last=8", "! 8 Unwritten pin=7 count=1 first=8 last=8",
            "! 9 Unwritten pin=6 count=2 first=10 last=11", "! 9 Unwritten pin=7 count=2 first=10 last=11"));
}

TEST_F(HostRenderTest, MarkerNeverReachesTheFile) {
    ASSERT_EQ(run(probe({"--length", "64", "--block", "5", "--set", "Mode=Gap"})).status, 0);
    for (const std::vector<float>& channel : wav("out.wav").channels)
        for (float sample : channel) ASSERT_FALSE(std::isnan(sample));
}

// "Rest" announces its outputs constant, writes one call after each pin event and allows suspension.
TEST_F(HostRenderTest, SuspendedModuleIsNotCalledUntilThePinEvent) {
    const ModhostResult result =
        run(probe({"--length", "32", "--block", "8", "--set", "Mode=Rest", "--at", "20:Level=0.5"}));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_THAT(linesStartingWith(trace, "! "), ElementsAre("! 8 Suspended", "! 24 Suspended"));
    std::vector<std::string> processCalls;
    for (const std::string& line : trace)
        if (line.find(" Process ") != std::string::npos) processCalls.push_back(line);
    EXPECT_THAT(processCalls, ElementsAre("> 0 Process offset=0 count=8", "> 20 Process offset=4 count=4"));

    const WavData out = wav("out.wav");
    std::vector<float> clock(32, 7.0f);
    for (int i = 0; i < 8; ++i) clock[static_cast<size_t>(i)] = static_cast<float>(i);
    for (int i = 20; i < 32; ++i) clock[static_cast<size_t>(i)] = static_cast<float>(std::min(i, 23));
    EXPECT_EQ(out.channels.at(1), clock);
    std::vector<float> level(32, 0.25f);
    std::fill(level.begin() + 20, level.end(), 0.5f);
    EXPECT_EQ(out.channels.at(0), level);
}

TEST_F(HostRenderTest, StreamingInputKeepsTheModuleCalled) {
    writeWav(path("in.wav"), 44100, {ramp(100, 124)});
    const ModhostResult result = run(probe({"--block", "8", "--input", "In=in.wav", "--at", "12:In=-1"}));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_THAT(trace, Contains("> 0 PinState pin=0 state=2"));
    EXPECT_THAT(linesStartingWith(trace, "! "), IsEmpty());
    EXPECT_THAT(trace, Contains("> 16 Process offset=0 count=8"));

    // The file streams until the --at, which holds the pin constant from its sample on.
    std::vector<float> expected;
    for (float in : ramp(100, 112)) expected.push_back(in + 0.25f);
    expected.resize(24, -0.75f);
    EXPECT_EQ(wav("out.wav").channels.at(0), expected);
}

TEST_F(HostRenderTest, RestWithAStreamingInputGoesOnBeingCalled) {
    writeWav(path("in.wav"), 44100, {ramp(0, 24)});
    ASSERT_EQ(run(probe({"--block", "8", "--set", "Mode=Rest", "--input", "0=in.wav"})).status, 0);
    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_THAT(trace, Contains("16 AllowSuspend -> ignored (an input streams)"));
    EXPECT_THAT(trace, Contains("> 16 Process offset=0 count=8"));
    EXPECT_THAT(trace, Not(Contains(HasSubstr("Suspended"))));
    // Announced constant, the unwritten samples are held without a report.
    EXPECT_THAT(trace, Not(Contains(HasSubstr("Unwritten"))));
    std::vector<float> expected = ramp(0, 8);
    for (float& sample : expected) sample += 0.25f;
    expected.resize(24, 7.25f);
    EXPECT_EQ(wav("out.wav").channels.at(0), expected);
}

// The probe sends the tempo bytes of the time-information record as "tmpo".
TEST_F(HostRenderTest, TempoReachesTheModule) {
    struct Case {
        std::vector<std::string> options;
        std::string line;
    };
    const Case cases[] = {
        {{}, "0 MessageToGui id=tmpo bytes=8 data=" + hexOfDouble(120.0)},
        {{"--tempo", "90.5"}, "0 MessageToGui id=tmpo bytes=8 data=" + hexOfDouble(90.5)},
        {{"--no-tempo"}, "0 MessageToGui id=tmpo bytes=0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = {"--length", "1"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(run(probe(options)).status, 0);
        EXPECT_THAT(lines("trace.txt"), Contains(c.line));
    }
}

TEST_F(HostRenderTest, SecondsAndDefaultLength) {
    ASSERT_EQ(run(probe({"--rate", "8000", "--seconds", "0.25"})).status, 0);
    EXPECT_EQ(wav("out.wav").rate, 8000);
    EXPECT_EQ(wav("out.wav").channels.at(0).size(), 2000u);
    ASSERT_EQ(run(probe({"--rate", "8000"})).status, 0);
    EXPECT_EQ(wav("out.wav").channels.at(0).size(), 8000u);  // one second
}

}  // namespace
