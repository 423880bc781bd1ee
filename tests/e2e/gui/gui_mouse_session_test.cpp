// modhost gui on Korvelle's editor driven by the mouse alone: a scripted session shapes an ADSR with
// drags, steps the status line, zooms, scrolls and fits, and the audio object plays what the editor sent.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>

#include "modhost_fixture.h"
#include "png_pictures.h"

namespace {

using ::testing::Contains;

constexpr uint32_t background = 0x00008C;
constexpr uint32_t textColour = 0xE0E0E0;
constexpr uint32_t nodeColour = 0x00DCE6;

// The default panel is 400 x 200: 4 pixels a unit in x at zoom 1, 2 in y; the status line's boxes run
// from y 170 to 199.
const char* const adsrByMouse =
    // "STAGES" 5 steps down, 8 to 3; "SUS" one step up from none: stage 2.
    "down 60 180 left\nmove 60 200 left\nup 60 200\n"
    "down 95 180 left\nmove 95 176 left\nup 95 176\n"
    // Node 1 from (10, 100) to the top at x 1 (10 ms); node 2 from (20, 100) to (21, 40), level 6.
    "down 40 196 left\nmove 4 -10 left\nup 4 -10\n"
    "down 80 196 left\nmove 84 76 left\nup 84 76\n"
    // Node 3 lies after the sustain node, 30 units (120 pixels) further right: from x 30 to 61.
    "down 240 196 left\nmove 364 196 left\nup 364 196\n";

const char* const adsrEnvParams =
    "1.,2.267574e-003,0.6,-4.535147e-005,0.,-3.401361e-005,0.,0,0.,0,0.,0,0.,0,0.,0,";

class MouseSessionTest : public ModhostTest {
protected:
    // Runs modhost gui on Korvelle with the script and the extra arguments.
    ModhostResult session(const std::string& script, const std::vector<std::string>& extra = {}) {
        std::ofstream(path("session.txt")) << script;
        std::vector<std::string> arguments = {"gui", KORVELLE_PATH, "--script", "session.txt"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run(arguments);
    }
};

TEST_F(MouseSessionTest, DragsAndStatusStepsMakeTheShapeTheAudioObjectPlays) {
    const ModhostResult edited =
        session(std::string(adsrByMouse) +
                    "print End Seg\nprint Sustain Seg\nprint nodes\nprint EnvParams\n"
                    "render 1000\npin Gate=1\nrender 30000\npin Gate=0\nrender 30000\n",
                {"-o", "session.wav", "--trace", "trace.txt"});
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(
        edited.out,
        "End Seg=2\nSustain Seg=1\n"
        "nodes=(0.00000,-0.00000)(0.10000,10.00000)(2.10000,6.00000)(6.10000,-0.00000)(4.00000,-0.00000)"
        "(5.00000,-0.00000)(6.00000,-0.00000)(7.00000,-0.00000)(8.00000,-0.00000)\n"
        "EnvParams=" +
            std::string(adsrEnvParams) + "\n");
    // The settings reached the audio object through their shared pins.
    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_THAT(trace, Contains("> 0 PinState pin=5 state=1 value=2"));
    EXPECT_THAT(trace, Contains("> 0 PinState pin=4 state=1 value=1"));
    // What it played is, sample for sample, a render of that text with those settings.
    const ModhostResult render =
        run({"render", KORVELLE_PATH, "-o", "render.wav", "--length", "61000", "--set",
             std::string("EnvParams=") + adsrEnvParams, "--set", "Sustain Seg=1", "--set", "End Seg=2",
             "--set", "Modulated Seg=8", "--at", "1000:Gate=1", "--at", "31000:Gate=0"});
    ASSERT_EQ(render.status, 0) << render.err;
    const std::vector<float> played = wav("session.wav").channels.at(0);
    ASSERT_EQ(played.size(), 61000u);
    EXPECT_EQ(played, wav("render.wav").channels.at(0));
    EXPECT_EQ(played[20000], 0.6f) << "the sustain level";
}

// A move is acted on only while the editor holds the capture its press took; every drag move sends
// "EnvParams" (which reaches the audio object) before the "nodes" text it belongs to.
TEST_F(MouseSessionTest, MovesActOnlyUnderTheCaptureAndSendEnvParamsFirst) {
    ASSERT_EQ(session("move 40 100 left\ndown 40 196 left\nmove 40 96 left\nup 40 96\nmove 40 100 left\n",
                      {"--trace", "trace.txt"})
                  .status,
              0);
    std::vector<std::string> mouse;
    for (const std::string& line : lines("trace.txt")) {
        const bool wanted =
            line.find("gui Mouse") != std::string::npos || line.find("Capture") != std::string::npos ||
            line.find("ReleaseMouse") != std::string::npos || line.rfind("0 gui SetPinText", 0) == 0 ||
            line.rfind("> 0 PinState pin=9", 0) == 0;
        if (wanted)
            mouse.push_back(
                line.substr(0, line.find(" text=") == std::string::npos ? line.size() : line.find(" text=")));
    }
    const auto first = std::find(mouse.begin(), mouse.end(), "> 0 gui MouseMove x=40 y=100 keys=1");
    ASSERT_NE(first, mouse.end());
    const std::vector<std::string> expected = {
        "> 0 gui MouseMove x=40 y=100 keys=1",
        "0 gui IsMouseCaptured -> 0",
        "> 0 gui MouseDown x=40 y=196 keys=1",
        "0 gui CaptureMouse",
        "> 0 gui MouseMove x=40 y=96 keys=1",
        "0 gui IsMouseCaptured -> 1",
        "0 gui SetPinText pin=9",
        "> 0 PinState pin=9 state=1 "
        "value=\"0.5,1.133787e-004,0.,-1.133787e-004,0.,4410,0.,4410,0.,4410,0.,4410,"
        "0.,4410,0.,4410,\"",
        "0 gui SetPinText pin=10",
        "> 0 gui MouseUp x=40 y=96 keys=0",
        "0 gui ReleaseMouse",
        "> 0 gui MouseMove x=40 y=100 keys=1",
        "0 gui IsMouseCaptured -> 0",
    };
    EXPECT_EQ(std::vector<std::string>(first, mouse.end()), expected);
}

// The panel shows the dropped node where it lies, and while the drag lasts the readout above.
TEST_F(MouseSessionTest, TheDroppedNodeIsPaintedWhereItLiesAndTheReadoutWhileDragging) {
    ASSERT_EQ(session("down 80 196 left\nmove 84 76 left\npaint dragging.png\nup 84 76\npaint dropped.png\n")
                  .status,
              0);
    const Picture dragging = readPng(path("dragging.png"));
    const Picture dropped = readPng(path("dropped.png"));
    // Node 2 at (21, 40): its marker's corner at (21 * 4 - 3.5, 40 * 2 - 3.5), truncated.
    EXPECT_EQ(dropped.colourAt(80, 76), nodeColour);
    EXPECT_EQ(dropped.colourAt(85, 81), nodeColour);
    EXPECT_EQ(dropped.colourAt(82, 78), background);
    // The readout "LVL= 6.0  SEG= 110 ms  ENV= 800 ms" is centred at the top only during the drag.
    auto readoutPixels = [](const Picture& picture) {
        int count = 0;
        for (int32_t y = 2; y < 13; ++y)
            for (int32_t x = 100; x < 300; ++x) count += picture.colourAt(x, y) == textColour;
        return count;
    };
    EXPECT_GT(readoutPixels(dragging), 60);
    EXPECT_EQ(readoutPixels(dropped), 0);
}

// Shift-drag zooms by 1% a pixel, a drag scrolls, and two releases on one pixel fit the envelope:
// 80 / (61 + 30) with the last node in use at x 61.
TEST_F(MouseSessionTest, ZoomScrollAndTheFitReachTheirPins) {
    const ModhostResult result =
        session(std::string(adsrByMouse) +
                "down 300 60 left+shift\nmove 310 60 left+shift\nmove 320 60 left+shift\nup 320 60\n"
                "down 300 60 left\nmove 260 60 left\nmove 250 60 left+right\nup 250 60\n"
                "print Horiz Zoom\nprint Horiz Scroll Offset\n"
                "down 250 60 left\nup 250 60\nprint Horiz Zoom\nprint Horiz Scroll Offset\n"
                "down 250 60 left\nmove 250 60 left\nup 250 60 ctrl\nprint Horiz Zoom\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "Horiz Zoom=1.21\nHoriz Scroll Offset=140\n"
              "Horiz Zoom=0.8791209\nHoriz Scroll Offset=0\n"
              "Horiz Zoom=1\n");
}

}  // namespace
