// modhost render on Korvelle: gate patterns by --at and by --input become the envelope in the WAV, and
// the trace shows the routine changes, announcements and suspension the module asks for.
#include <gmock/gmock.h>
#include <sndfile.h>

#include <filesystem>

#include "modhost_fixture.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Stage 0 rises to 1 by 0.01 a sample, stage 1 falls to the 0.5 sustain, stage 2 falls to 0 and ends.
const std::vector<std::string> envelopeShape = {
    "--set", "EnvParams=1,0.01,0.5,-0.01,0,-0.01,", "--set", "Sustain Seg=1", "--set", "End Seg=2"};

std::vector<std::string> gatePattern(const std::string& out, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"render", KORVELLE_PATH, "-o", out, "--length", "2000"};
    arguments.insert(arguments.end(), envelopeShape.begin(), envelopeShape.end());
    arguments.insert(arguments.end(), {"--at", "100:Gate=1", "--at", "400:Gate=0"});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

using KorvelleRenderTest = ModhostTest;

TEST_F(KorvelleRenderTest, GatePatternBecomesTheEnvelope) {
    const ModhostResult result = run(gatePattern("env.wav"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const WavData wav = this->wav("env.wav");
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(wav.channels.size(), 1u);
    const std::vector<float>& out = wav.channels[0];
    ASSERT_EQ(out.size(), 2000u);
    for (size_t i = 0; i <= 100; ++i) ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    // The rise lands on sample 100 exactly: its output is the level before the first increment.
    EXPECT_EQ(out[101], 0.01f);
    EXPECT_EQ(out[300], 0.5f);
    EXPECT_EQ(out[400], 0.5f);
    EXPECT_LT(out[401], 0.5f);
    EXPECT_EQ(out[1999], 0.0f);
}

// Splitting blocks at the changes, and suspension while the envelope rests, must not show in the output.
TEST_F(KorvelleRenderTest, BlockSizeDoesNotChangeTheOutput) {
    ASSERT_EQ(run(gatePattern("reference.wav", {"--block", "1024"})).status, 0);
    const std::vector<float> reference = wav("reference.wav").channels.at(0);
    for (const char* block : {"1", "7", "100", "256", "4096"}) {
        const std::string name = std::string("block") + block + ".wav";
        const ModhostResult result = run(gatePattern(name, {"--block", block}));
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(wav(name).channels.at(0), reference) << "block " << block;
    }
}

TEST_F(KorvelleRenderTest, TraceShowsRoutinesAnnouncementsAndSuspension) {
    const ModhostResult result =
        run(gatePattern("env.wav", {"--block", "256", "--rate", "48000", "--trace", "trace.txt"}));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> trace = lines("trace.txt");

    EXPECT_THAT(trace, Contains("> 0 RateChange rate=48000"));
    EXPECT_THAT(trace, Contains("> 0 BlockChange size=256"));
    EXPECT_THAT(trace, Contains("0 RoutineReplaced processModulated"));
    EXPECT_THAT(trace, Contains("0 PinTotal -> 20"));
    EXPECT_THAT(trace, Contains("0 BufferAddress pin=8"));
    EXPECT_THAT(trace, Contains("0 MessageToGui id=open bytes=4 data=00803b47 float=48000"));
    // One pin-state event per input of the audio object, in pin order, before the first process call.
    const std::vector<std::string> pinStates = linesStartingWith(trace, "> 0 PinState");
    EXPECT_EQ(pinStates, (std::vector<std::string>{
                             "> 0 PinState pin=0 state=1 value=0", "> 0 PinState pin=1 state=1 value=0",
                             "> 0 PinState pin=2 state=1 value=2", "> 0 PinState pin=3 state=1 value=0",
                             "> 0 PinState pin=4 state=1 value=1", "> 0 PinState pin=5 state=1 value=2",
                             "> 0 PinState pin=6 state=1 value=0", "> 0 PinState pin=7 state=1 value=0",
                             "> 0 PinState pin=9 state=1 value=\"1,0.01,0.5,-0.01,0,-0.01,\""}));
    // The rising edge on sample 100 is announced on that sample and switches to the plain walker.
    EXPECT_THAT(trace, Contains("> 100 PinState pin=0 state=1 value=1"));
    EXPECT_THAT(trace, Contains("> 100 Process offset=100 count=156"));
    EXPECT_THAT(trace, Contains("100 AnnounceOutput pin=8 state=2 time=100"));
    EXPECT_THAT(trace, Contains("100 RoutineReplaced processPlain"));
    EXPECT_THAT(trace, Contains("> 400 Process offset=144 count=112"));

    // Once finished the module goes idle, announces its output constant and asks to be suspended:
    // modhost then stops calling it for the rest of the render.
    const std::vector<std::string> suspensions = linesStartingWith(trace, "! ");
    ASSERT_FALSE(suspensions.empty());
    const std::string last = suspensions.back();
    EXPECT_THAT(last, HasSubstr(" Suspended"));
    const auto lastSuspension = std::find(trace.begin(), trace.end(), last);
    EXPECT_THAT(std::vector<std::string>(trace.begin(), lastSuspension),
                Contains(HasSubstr(" RoutineReplaced processIdle")));
    EXPECT_THAT(std::vector<std::string>(trace.begin(), lastSuspension),
                Contains(HasSubstr(" AllowSuspend")));
    EXPECT_TRUE(linesStartingWith(std::vector<std::string>(lastSuspension, trace.end()), "> ").size() == 1)
        << "only Dispose follows the last suspension";
    EXPECT_EQ(trace.back(), "> 2000 Dispose");
}

// A streamed gate: the render takes the file's length, the edges land on the file's samples, and the
// module is never suspended while its input streams.
TEST_F(KorvelleRenderTest, StreamedGateFromAFile) {
    std::vector<float> gate(600, 0.0f);
    std::fill(gate.begin() + 50, gate.begin() + 250, 1.0f);
    std::vector<float> silence(600, 0.0f);
    writeWav(path("gate.wav"), 44100, {silence, gate});  // the gate on channel 1

    std::vector<std::string> arguments = {"render",  KORVELLE_PATH, "-o",      "env.wav",
                                          "--block", "128",         "--input", "Gate=gate.wav:1",
                                          "--trace", "trace.txt"};
    arguments.insert(arguments.end(), envelopeShape.begin(), envelopeShape.end());
    const ModhostResult result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.err;

    const std::vector<float> out = wav("env.wav").channels.at(0);
    ASSERT_EQ(out.size(), 600u);
    EXPECT_EQ(out[50], 0.0f);
    EXPECT_EQ(out[51], 0.01f);
    EXPECT_EQ(out[249], 0.5f);
    EXPECT_LT(out[251], 0.5f);

    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_THAT(trace, Contains("> 0 PinState pin=0 state=2"));
    EXPECT_THAT(trace, Contains("0 AnnounceOutput pin=8 state=2 time=0"));
    // Finished, the module asks to be suspended; with its gate streaming it goes on being called.
    EXPECT_THAT(trace, Contains("512 AllowSuspend -> ignored (an input streams)"));
    EXPECT_THAT(linesStartingWith(trace, "! "), testing::IsEmpty());
    EXPECT_THAT(trace, Contains("> 512 Process offset=0 count=88"));
}

TEST_F(KorvelleRenderTest, TheRateFollowsTheFirstInputAndAnotherRateIsRefused) {
    writeWav(path("gate.wav"), 48000, {std::vector<float>(300, 1.0f)});
    std::vector<std::string> arguments = {"render",   KORVELLE_PATH, "-o",      "env.wav",
                                          "--length", "1000",        "--input", "Gate=gate.wav"};
    arguments.insert(arguments.end(), envelopeShape.begin(), envelopeShape.end());
    const ModhostResult result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const WavData rendered = wav("env.wav");
    EXPECT_EQ(rendered.rate, 48000);
    const std::vector<float> out = rendered.channels.at(0);
    ASSERT_EQ(out.size(), 1000u);
    EXPECT_EQ(out[299], 0.5f);  // still sustaining on the file's last sample
    EXPECT_LT(out[301], 0.5f);  // past the end the gate reads 0: released

    // At another rate the gate would play at another speed: refused, nothing written.
    std::filesystem::remove(path("env.wav"));
    arguments.insert(arguments.end(), {"--rate", "44100"});
    const ModhostResult refused = run(arguments);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "modhost: --input: 'gate.wav' is at 48000 Hz and the render at 44100 Hz (--rate); resample it "
              "(sox IN.wav -r 44100 OUT.wav) or render at its rate\n");
    EXPECT_FALSE(std::filesystem::exists(path("env.wav")));
}

}  // namespace

namespace {

// Labels of the lists Korvelle's editor gives "Sustain Seg" and "End Seg" (the audio object declares
// none) are taken by render and gui; a value outside a list is taken with one note a pin.
TEST_F(KorvelleRenderTest, EditorListLabelsAreTakenAndValuesOutsideAListGetANote) {
    const std::vector<std::string> shape = {"--set", "EnvParams=1.,0.01,0.5,0.01,", "--at", "0:Gate=1",
                                            "--length", "300"};
    const auto render = [&](const std::string& out, std::vector<std::string> sets) {
        std::vector<std::string> arguments = {"render", KORVELLE_PATH, "-o", out};
        arguments.insert(arguments.end(), shape.begin(), shape.end());
        arguments.insert(arguments.end(), sets.begin(), sets.end());
        return run(arguments);
    };
    const ModhostResult byLabel = render("label.wav", {"--set", "Sustain Seg=None", "--at", "10:End Seg=7"});
    ASSERT_EQ(byLabel.status, 0) << byLabel.err;
    EXPECT_EQ(byLabel.err, "");
    ASSERT_EQ(render("number.wav", {"--set", "Sustain Seg=8", "--at", "10:End Seg=7"}).status, 0);
    EXPECT_EQ(wav("label.wav").channels, wav("number.wav").channels);

    const ModhostResult outside =
        render("outside.wav", {"--set", "Sustain Seg=99", "--at", "5:Sustain Seg=98", "--set", "Invert=7"});
    ASSERT_EQ(outside.status, 0) << outside.err;
    EXPECT_EQ(outside.err,
              "modhost: note: --set: 99 is outside the list of pin 4 'Sustain Seg' "
              "(1=0,2=1,3=2,4=3,5=4,6=5,7=6,None=8); the module reads it as it is\n"
              "modhost: note: --set: 7 is outside the list of pin 6 'Invert' (No,Yes); the module reads it as it "
              "is\n");
    const ModhostResult gui = run({"gui", KORVELLE_PATH, "--set", "Sustain Seg=None", "--set", "End Seg=9"});
    EXPECT_EQ(gui.status, 0) << gui.err;
    EXPECT_EQ(gui.err,
              "modhost: note: --set: 9 is outside the list of pin 5 'End Seg' (1=0,2=1,3=2,4=3,5=4,6=5,7=6,8=7); "
              "the module reads it as it is\n");
}

}  // namespace
