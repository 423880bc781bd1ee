// modhost gui on Korvelle: the editor opened beside the audio object writes its pins and texts, paints
// its panel by the drawing rules, and the "EnvParams" it sends is what the audio object plays.
#include <gmock/gmock.h>

#include <fstream>

#include "modhost_fixture.h"
#include "png_pictures.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr uint32_t background = 0x00008C;
constexpr uint32_t textColour = 0xE0E0E0;
constexpr uint32_t lineColour = 0x567DF3;
constexpr uint32_t nodeColour = 0x00DCE6;

// An ADSR: attack 10 ms to level 10, decay 200 ms to 6, sustain, release 400 ms to 0.
const char* const adsrScript =
    "pin nodes=(0,0)(0.1,10)(2.1,6)(6.1,0)(7,0)(8,0)(9,0)(10,0)(11,0)\n"
    "pin End Seg=2\n"
    "pin Sustain Seg=1\n";

class KorvelleGuiTest : public ModhostTest {
protected:
    void writeScript(const std::string& text) {
        std::ofstream out(path("script.txt"));
        out << text;
    }
    ModhostResult gui(const std::vector<std::string>& extra) {
        std::vector<std::string> arguments = {"gui", KORVELLE_PATH, "--script", "script.txt"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run(arguments);
    }
};

TEST_F(KorvelleGuiTest, OpeningANewEditorWritesItsPinsAndTheDefaultTexts) {
    writeScript(
        "print Modulated Seg\nprint Modulation Type\nprint Sustain Seg\nprint End Seg\nprint Invert\n"
        "print Amp/Mod\nprint File Name\nprint Bkgd RGB\nprint Text RGB\nprint Line RGB\nprint Node RGB\n"
        "print Horiz Zoom\nprint Horiz Scroll Offset\nprint nodes\nprint EnvParams\n");
    const ModhostResult result = gui({"--trace", "trace.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "Modulated Seg=8\nModulation Type=0\nSustain Seg=8\nEnd Seg=7\nInvert=0\nAmp/Mod=0\n"
              "File Name=Envelope001.qv8\nBkgd RGB=140\nText RGB=14737632\nLine RGB=5668339\nNode RGB=56550\n"
              "Horiz Zoom=1\nHoriz Scroll Offset=0\n"
              "nodes=(0.0,0.0)(1.0,0.0)(2.0,0.0)(3.0,0.0)(4.0,0.0)(5.0,0.0)(6.0,0.0)(7.0,0.0)(8.0,0.0)\n"
              "EnvParams=0.,4410,0.,4410,0.,4410,0.,4410,0.,4410,0.,4410,0.,4410,0.,4410,\n");
    const std::vector<std::string> trace = lines("trace.txt");
    // The audio object's "open" reaches the editor before it opens; the list text goes with the name.
    EXPECT_THAT(trace, Contains("> 0 gui MessageFromAudio id=open bytes=4"));
    EXPECT_THAT(trace, Contains("0 gui SetPinList pin=15 list=\"qv8\""));
    EXPECT_THAT(trace, Contains("0 gui SetPinValue pin=11 value=0 float=1"));
    // Shared pins reach the audio object with a pin-state event; the set of pin 10 comes back at once.
    EXPECT_THAT(trace, Contains("> 0 PinState pin=5 state=1 value=7"));
    EXPECT_THAT(trace,
                Contains("> 0 PinState pin=9 state=1 "
                         "value=\"0.,4410,0.,4410,0.,4410,0.,4410,0.,4410,0.,4410,0.,4410,0.,4410,\""));
    const auto nodesSet =
        std::find(trace.begin(), trace.end(),
                  "0 gui SetPinText pin=10 text=\"(0.0,0.0)(1.0,0.0)(2.0,0.0)(3.0,0.0)(4.0,0.0)"
                  "(5.0,0.0)(6.0,0.0)(7.0,0.0)(8.0,0.0)\"");
    ASSERT_NE(nodesSet, trace.end());
    EXPECT_EQ(*(nodesSet + 1), "> 0 gui PinChange pin=10");
    EXPECT_THAT(trace, Contains("> 0 gui Dispose"));
}

TEST_F(KorvelleGuiTest, RestoringReadsThePinsAndWritesNone) {
    writeScript("print EnvParams\n");
    const ModhostResult result =
        gui({"--restore", "--trace", "trace.txt", "--set", "End Seg=1", "--set", "nodes=(0,0)(1,10)(3,0)"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "EnvParams=1.,2.267574e-004,0.,-1.133787e-004,0.,0,0.,0,0.,0,0.,0,0.,0,0.,0,\n");
    EXPECT_THAT(lines("trace.txt"), Contains("> 0 gui Open index=1"));
    for (const std::string& line : lines("trace.txt"))
        EXPECT_THAT(line, ::testing::Not(HasSubstr("gui SetPinValue")));
}

TEST_F(KorvelleGuiTest, OpenMessageRateCountsTheHolds) {
    writeScript("print EnvParams\n");
    const ModhostResult result = gui({"--rate", "48000"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "EnvParams=0.,4800,0.,4800,0.,4800,0.,4800,0.,4800,0.,4800,0.,4800,0.,4800,\n");
}

TEST_F(KorvelleGuiTest, DefaultShapePictureFollowsTheDrawingRules) {
    writeScript("paint panel.png\n");
    ASSERT_EQ(gui({"--size", "400x200"}).status, 0);
    const Picture picture = readPng(path("panel.png"));
    ASSERT_EQ(picture.width, 400);
    ASSERT_EQ(picture.height, 200);
    EXPECT_EQ(picture.colourAt(200, 60), background);
    EXPECT_EQ(picture.colourAt(1, 0), textColour) << "left axis";
    EXPECT_EQ(picture.colourAt(1, 199), textColour);
    // The level-5 tick runs from (1, 100) to (7, 100): its last pixel is left out.
    EXPECT_EQ(picture.colourAt(6, 100), textColour);
    EXPECT_EQ(picture.colourAt(7, 100), background);
    EXPECT_EQ(picture.colourAt(3, 180), textColour) << "short tick to (4, 180)";
    EXPECT_EQ(picture.colourAt(4, 180), background);
    // Node 2 at x 20: marker from (76, 196), a 6-pixel outline; its inside stays background.
    EXPECT_EQ(picture.colourAt(76, 196), nodeColour);
    EXPECT_EQ(picture.colourAt(81, 199), nodeColour);
    EXPECT_EQ(picture.colourAt(78, 198), background);
    // The status line's text is drawn in the text colour around (20, 186).
    int textPixels = 0;
    for (int32_t y = 186; y < 197; ++y)
        for (int32_t x = 20; x < 160; ++x) textPixels += picture.colourAt(x, y) == textColour;
    EXPECT_GT(textPixels, 60);
}

TEST_F(KorvelleGuiTest, SustainHoldIsDashDotInTheNodeColour) {
    writeScript(std::string(adsrScript) + "paint adsr.png\n");
    ASSERT_EQ(gui({}).status, 0);
    const Picture picture = readPng(path("adsr.png"));
    // The sustain node is at (84, 80); the hold runs 120 pixels right: 9 on, 6 off, 3 on, 6 off.
    for (int32_t x = 84; x < 93; ++x) EXPECT_EQ(picture.colourAt(x, 80), nodeColour) << x;
    for (int32_t x = 93; x < 99; ++x) EXPECT_EQ(picture.colourAt(x, 80), background) << x;
    for (int32_t x = 99; x < 102; ++x) EXPECT_EQ(picture.colourAt(x, 80), nodeColour) << x;
    EXPECT_EQ(picture.colourAt(102, 80), background);
    // The release starts where the hold ends, in the line colour.
    EXPECT_EQ(picture.colourAt(204, 80), lineColour);
}

// The editor's texts drive the audio object: the same envelope, sample for sample, as a render of the
// "EnvParams" text the editor sent.
TEST_F(KorvelleGuiTest, EditorSessionDrivesTheAudioObject) {
    writeScript(std::string(adsrScript) +
                "print EnvParams\nrender 1000\npin Gate=1\nrender 30000\npin Gate=0\nrender 30000\n");
    const ModhostResult session = gui({"-o", "session.wav", "--block", "256"});
    ASSERT_EQ(session.status, 0) << session.err;
    const std::string envParams =
        session.out.substr(std::string("EnvParams=").size(), session.out.size() - 11);
    EXPECT_EQ(envParams, "1.,2.267574e-003,0.6,-4.535147e-005,0.,-3.401361e-005,0.,0,0.,0,0.,0,0.,0,0.,0,");
    const ModhostResult render =
        run({"render", KORVELLE_PATH, "-o", "render.wav", "--length", "61000", "--set",
             "EnvParams=" + envParams, "--set", "Sustain Seg=1", "--set", "End Seg=2", "--set",
             "Modulated Seg=8", "--at", "1000:Gate=1", "--at", "31000:Gate=0"});
    ASSERT_EQ(render.status, 0) << render.err;
    const std::vector<float> played = wav("session.wav").channels.at(0);
    ASSERT_EQ(played.size(), 61000u);
    EXPECT_EQ(played, wav("render.wav").channels.at(0));
    // The attack of 441 samples reaches 1, the decay settles at the sustain level 0.6, the release ends at 0.
    EXPECT_EQ(played[999], 0.0f);
    EXPECT_NEAR(played[1441], 1.0f, 1e-3);
    EXPECT_EQ(played[20000], 0.6f);
    EXPECT_EQ(played[60999], 0.0f);
}

struct BadGuiCase {
    std::string script;
    std::vector<std::string> extra;
    const char* message;
};

TEST_F(KorvelleGuiTest, BadScriptsAndOptionsAreRefusedBeforeAnythingIsWritten) {
    using namespace std::string_literals;
    const BadGuiCase cases[] = {
        {"jump 1 2\n", {}, "script script.txt line 1: unknown event 'jump'"},
        {"# fine\ndown 1\n", {}, "line 2: missing y"},
        {"# fine\npin EnvParams=a\0b\n"s, {}, "line 2: a NUL byte in the line"},
        {"# a NUL\0 in a comment\n"s, {}, "line 1: a NUL byte in the line"},
        {"down 1 2 left+meta\n", {}, "keys 'left+meta'"},
        {"pin Nope=1\n", {}, "unknown pin 'Nope'"},
        {"pin End Seg=x\n", {}, "does not fit pin 5 'End Seg'"},
        {"pin Envelope Out=1\n", {}, "is an output"},
        {"render 10\n", {}, "script script.txt line 1: 'render' needs -o OUT.wav"},
        {"render ten\n", {"-o", "x.wav"}, "'render' needs a sample count"},
        {"paint\n", {}, "'paint' needs a file name"},
        // The session writes PNG pictures and float WAV sound only: another name would hold the wrong format.
        {"paint panel.jpg\n", {}, "script script.txt line 1: 'panel.jpg' does not end in .png"},
        {"render 10\n", {"-o", "x.flac"}, "-o: 'x.flac' does not end in .wav"},
        {"take t.mp3\n", {}, "script script.txt line 1: 't.mp3' does not end in .wav"},
        {"", {"--take", "t.aiff"}, "--take: 't.aiff' does not end in .wav"},
        {"print\n", {}, "'print' needs a pin"},
        {"", {"--size", "0x10"}, "--size: '0x10' needs a width and a height from 1 to 16384"},
        {"", {"--size", "100x100000"}, "--size: '100x100000' needs a width and a height from 1 to 16384"},
        {"", {"--size", "400"}, "WxH"},
        {"", {"--set", "Gate"}, "PIN=VALUE"},
        {"", {"--set", "End Seg=1", "--set", "End Seg=2"}, "given twice"},
    };
    for (const BadGuiCase& c : cases) {
        writeScript(c.script);
        const ModhostResult result = gui(c.extra);
        EXPECT_EQ(result.status, 2) << c.script;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.script;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(folderContents(), std::vector<std::string>{"script.txt"});
}

TEST_F(KorvelleGuiTest, HostPinChangesReachBothObjects) {
    writeScript(
        "pin Bkgd RGB=16711680\npin Invert=1\npin Gate=1\nprint Gate\nprint Invert\npaint blue.png\n");
    const ModhostResult result = gui({"--trace", "trace.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Gate=1\nInvert=1\n");
    const std::vector<std::string> trace = lines("trace.txt");
    EXPECT_THAT(trace, Contains("> 0 gui HostSetsPin pin=16 value=16711680"));
    EXPECT_THAT(trace, Contains("> 0 gui PinChange pin=16"));
    EXPECT_THAT(trace, Contains("> 0 PinState pin=6 state=1 value=1"));
    EXPECT_THAT(trace, Contains("> 0 PinState pin=0 state=1 value=1"));
    EXPECT_THAT(trace, ::testing::Not(Contains("> 0 gui PinChange pin=0"))) << "Gate is no pin of the editor";
    EXPECT_EQ(readPng(path("blue.png")).colourAt(200, 60), 0xFF0000u);
}

}  // namespace

namespace {

// Undo and redo in a script: each gesture that changed the shape is a step, the host's pin lines one
// step together, the view none; a step restores the pins as the host restores them, so the texts (and
// the EnvParams the audio object gets) are those the shape had.
TEST_F(KorvelleGuiTest, UndoAndRedoStepThroughTheShapes) {
    const std::string printShape = "print End Seg\nprint nodes\nprint EnvParams\n";
    const std::string nodeDrag = "down 84 80 left\nmove 101 52 left\nup 101 52\n";
    const std::string stagesUp = "down 60 190 left\nmove 60 186 left\nup 60 186\n";  // STAGES 3 to 4
    const std::string zoom = "down 300 100 left+shift\nmove 320 100 left+shift\nup 320 100\n";
    writeScript(std::string(adsrScript) + printShape + nodeDrag + printShape);
    const ModhostResult reference = gui({});
    ASSERT_EQ(reference.status, 0) << reference.err;
    size_t third = 0;
    for (int line = 0; line < 3; ++line) third = reference.out.find('\n', third) + 1;
    const std::string adsr = reference.out.substr(0, third);
    const std::string dragged = reference.out.substr(third);
    ASSERT_NE(adsr, dragged);

    writeScript(std::string(adsrScript) + nodeDrag + stagesUp + zoom + printShape + "print Horiz Zoom\n" +
                "undo\n" + printShape + "print Horiz Zoom\nundo\n" + printShape + "redo\n" + printShape +
                "undo\n" + nodeDrag + "redo\n" + printShape + "undo\nundo\nundo\nundo\nprint End Seg\n");
    const ModhostResult result = gui({"--trace", "trace.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> printed;
    for (size_t at = 0; at < result.out.size();) {
        const size_t end = result.out.find('\n', at);
        printed.push_back(result.out.substr(at, end + 1 - at));
        at = end + 1;
    }
    ASSERT_EQ(printed.size(), 18u) << result.out;
    const auto shape = [&printed](size_t from) {
        return printed[from] + printed[from + 1] + printed[from + 2];
    };
    EXPECT_EQ(printed[0], "End Seg=3\n") << "the STAGES step";
    EXPECT_NE(printed[3], "Horiz Zoom=1\n") << "the zoom took";
    EXPECT_EQ(shape(4), dragged) << "the first undo takes back the STAGES step, not the zoom";
    EXPECT_EQ(printed[7], printed[3]) << "the view is not a step";
    EXPECT_EQ(shape(8), adsr) << "the second undo gives back the host's shape";
    EXPECT_EQ(shape(11), dragged) << "redo";
    EXPECT_EQ(shape(14), dragged) << "a gesture after an undo leaves nothing to redo";
    EXPECT_EQ(printed[17], "End Seg=7\n") << "undo stops at the editor's opening shape";
    // The audio object heard the restored EnvParams as a pin change.
    EXPECT_THAT(lines("trace.txt"), Contains(HasSubstr("gui Undo")));
}

}  // namespace
