// modhost plot and render --plot: the picture's layout, where a channel's line lies, the X/Y figure, and
// the one-line refusals of bad plot arguments.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>

#include "modhost_fixture.h"
#include "png_pictures.h"

namespace {

using ::testing::HasSubstr;

// The default layout: a 70-pixel value axis, then 820 pixels of time; the first strip starts 52 pixels
// down and is 140 high.
constexpr int32_t timeLeft = 70, timeWidth = 820, stripTop = 52, stripHeight = 140;

bool isBlue(uint32_t colourref) {  // the first channel's colour, antialiased or not
    const int r = colourref & 0xFF, g = (colourref >> 8) & 0xFF, b = (colourref >> 16) & 0xFF;
    return b > r + 60 && b > g + 30;
}

// The rows of column x, inside the first strip, where the first channel's line is drawn.
std::vector<int32_t> blueRows(const Picture& picture, int32_t x) {
    std::vector<int32_t> rows;
    for (int32_t y = stripTop + 1; y < stripTop + stripHeight; ++y)
        if (isBlue(picture.colourAt(x, y))) rows.push_back(y);
    return rows;
}

class PlotTest : public ModhostTest {};

TEST_F(PlotTest, AStepIsDrawnAtItsTimeAndLevel) {
    // 0 for the first second, 1 for the second one: the axis runs from 0 - 6 % to 1 + 6 % of the range.
    std::vector<float> step(88200, 0.0f);
    std::fill(step.begin() + 44100, step.end(), 1.0f);
    writeWav(path("step.wav"), 44100, {step});
    const ModhostResult result = run({"plot", "step.wav", "-o", "step.png"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Picture picture = readPng(path("step.png"));
    EXPECT_EQ(picture.width, timeLeft + timeWidth + 20);
    EXPECT_EQ(picture.height, stripTop + stripHeight + 44);
    const auto levelRow = [](double level) {
        return static_cast<int32_t>(stripTop + stripHeight - (level + 0.06) / 1.12 * stripHeight);
    };
    EXPECT_THAT(blueRows(picture, timeLeft + timeWidth / 4), ::testing::Contains(levelRow(0.0)));
    EXPECT_THAT(blueRows(picture, timeLeft + 3 * timeWidth / 4), ::testing::Contains(levelRow(1.0)));
    // The rise (125 rows) is one column wide, in the middle of the time axis.
    EXPECT_GT(blueRows(picture, timeLeft + timeWidth / 2).size(), 80u);
    EXPECT_LT(blueRows(picture, timeLeft + timeWidth / 2 + 3).size(), 5u);
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PlotTest, StandardInputIsPlottedAsTheFileWouldBe) {
    std::vector<float> ramp(4410);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 4410.0f;
    writeWav(path("ramp.wav"), 44100, {ramp, ramp});
    ASSERT_EQ(run({"plot", "ramp.wav", "-o", "file.png", "--title", "ramp"}).status, 0);
    const ModhostResult piped = runModhost({"plot", "-", "-o", "piped.png", "--title", "ramp"}, path(""), path("ramp.wav"));
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(fileBytes(path("piped.png")), fileBytes(path("file.png")));
    // Without --title the heading names standard input; what is no audio is refused in one line.
    ASSERT_EQ(runModhost({"plot", "-", "-o", "titled.png"}, path(""), path("ramp.wav")).status, 0);
    std::ofstream(path("text.txt")) << "no sound here";
    const ModhostResult refused = runModhost({"plot", "-", "-o", "bad.png"}, path(""), path("text.txt"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.err, ::testing::StartsWith("modhost: cannot read audio from standard input: "));
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1);
    EXPECT_FALSE(std::ifstream(path("bad.png")).good());
}

bool isMarker(uint32_t colourref) {  // the events' magenta
    const int r = colourref & 0xFF, g = (colourref >> 8) & 0xFF, b = (colourref >> 16) & 0xFF;
    return r > 150 && g < 90 && b > 90 && b < 200;
}

// Rows of column x, inside the first strip, in the events' colour.
size_t markerRows(const Picture& picture, int32_t x) {
    size_t rows = 0;
    for (int32_t y = stripTop + 20; y < stripTop + stripHeight; ++y) rows += isMarker(picture.colourAt(x, y));
    return rows;
}

TEST_F(PlotTest, RenderMarksTheSessionsEventsAtTheirSamples) {
    // One second at 8 kHz: events at a quarter and at three quarters of the axis.
    const ModhostResult result = run({"render", KORVELLE_PATH, "-o", "gates.wav", "--rate", "8000", "--length",
                                      "8000", "--at", "2000:Gate=1", "--at", "6000:Gate=0", "--plot", "gates.png"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Picture marked = readPng(path("gates.png"));
    for (const int32_t x : {timeLeft + timeWidth / 4, timeLeft + 3 * timeWidth / 4})
        EXPECT_GT(markerRows(marked, x), 100u) << x;
    EXPECT_EQ(markerRows(marked, timeLeft + timeWidth / 2), 0u);
    // The file alone has no events to mark.
    ASSERT_EQ(run({"plot", "gates.wav", "-o", "file.png"}).status, 0);
    EXPECT_EQ(markerRows(readPng(path("file.png")), timeLeft + timeWidth / 4), 0u);
}

TEST_F(PlotTest, RenderNamesItsChannelsAndDrawsMiraventsXyFigure) {
    // Korvelle's one output: the plain layout.
    ASSERT_EQ(run({"render", KORVELLE_PATH, "-o", "k.wav", "--length", "1000", "--plot", "k.png"}).status, 0);
    EXPECT_EQ(readPng(path("k.png")).width, timeLeft + timeWidth + 20);
    // Miravent's X Out and Y Out make the figure beside the strips without --xy.
    ASSERT_EQ(run({"render", MIRAVENT_PATH, "-o", "m.wav", "--length", "1000", "--plot", "m.png"}).status, 0);
    const Picture miravent = readPng(path("m.png"));
    EXPECT_GT(miravent.width, timeLeft + timeWidth + 20 + 300);
    // The WAV is the same with and without a plot.
    ASSERT_EQ(run({"render", MIRAVENT_PATH, "-o", "plain.wav", "--length", "1000"}).status, 0);
    EXPECT_EQ(wav("plain.wav").channels, wav("m.wav").channels);
    // modhost plot makes the figure from --xy, or from channel names.
    ASSERT_EQ(run({"plot", "m.wav", "-o", "xy.png", "--xy", "0,1"}).status, 0);
    EXPECT_EQ(readPng(path("xy.png")).width, miravent.width);
    ASSERT_EQ(run({"plot", "m.wav", "-o", "named.png", "--names", "X Out,Y Out,Rec Indicator"}).status, 0);
    EXPECT_EQ(readPng(path("named.png")).width, miravent.width);
    ASSERT_EQ(run({"plot", "m.wav", "-o", "plain.png"}).status, 0);
    EXPECT_EQ(readPng(path("plain.png")).width, timeLeft + timeWidth + 20);
}

TEST_F(PlotTest, SizeShortAndOddFiles) {
    writeWav(path("one.wav"), 48000, {{0.25f}});
    writeWav(path("nan.wav"), 8000, {{0.0f, std::nanf(""), 1.0f, INFINITY, -1.0f}, {1, 1, 1, 1, 1}});
    for (const char* file : {"one.wav", "nan.wav"}) {
        const ModhostResult result = run({"plot", file, "-o", "p.png", "--size", "640x400"});
        EXPECT_EQ(result.status, 0) << file << result.err;
        const Picture picture = readPng(path("p.png"));
        EXPECT_EQ(picture.width, 640) << file;
        EXPECT_EQ(picture.height, 400) << file;
    }
}

TEST_F(PlotTest, BadPlotArgumentsGetOneLineAndStatusTwo) {
    writeWav(path("a.wav"), 44100, {std::vector<float>(100, 0.5f), std::vector<float>(100, 0.0f)});
    writeWav(path("empty.wav"), 44100, {{}});
    std::ofstream(path("notes.txt")) << "not audio\n";
    const std::vector<std::string> prepared = folderContents();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"plot"}, "plot: name the audio file"},
        {{"plot", "a.wav"}, "plot: name the picture with -o OUT.png"},
        {{"plot", "a.wav", "a.wav", "-o", "p.png"}, "one audio file only"},
        {{"plot", "a.wav", "-o", "p.jpg"}, "-o: 'p.jpg' does not end in .png"},
        {{"plot", "a.wav", "-o", "."}, "does not end in .png"},
        {{"plot", "missing.wav", "-o", "p.png"}, "audio file 'missing.wav' does not exist"},
        {{"plot", "notes.txt", "-o", "p.png"}, "cannot read audio file 'notes.txt'"},
        {{"plot", "empty.wav", "-o", "p.png"}, "holds no samples: there is nothing to plot"},
        {{"plot", "a.wav", "-o", "p.png", "--xy", "0"}, "--xy: '0' is not two channel numbers X,Y"},
        {{"plot", "a.wav", "-o", "p.png", "--xy", "0,0"}, "names the same channel twice"},
        {{"plot", "a.wav", "-o", "p.png", "--xy", "0,2"}, "--xy: 'a.wav' has no channel 2 (it has 2"},
        {{"plot", "a.wav", "-o", "p.png", "--names", "left"}, "--names: 1 name for the 2 channels"},
        {{"plot", "a.wav", "-o", "p.png", "--size", "big"}, "--size: 'big' is not WxH"},
        {{"plot", "a.wav", "-o", "p.png", "--size", "100x100"}, "is too small for 2 channels"},
        {{"render", KORVELLE_PATH, "-o", "k.wav", "--xy", "0,1"}, "render: --xy needs --plot FILE.png"},
        {{"render", KORVELLE_PATH, "-o", "k.wav", "--plot", "k.gif"}, "--plot: 'k.gif' does not end in .png"},
        {{"render", KORVELLE_PATH, "-o", "k.wav", "--plot", "k.png", "--xy", "0,1"},
         "--xy: the module's output has no channel 1"},
    };
    for (const auto& [arguments, message] : cases) {
        const ModhostResult result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments.back();
        EXPECT_THAT(result.err, HasSubstr(message)) << arguments.back();
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(folderContents(), prepared) << arguments.back();
    }
}

TEST_F(PlotTest, HelpNamesThePlotOptions) {
    EXPECT_THAT(run({"--help"}).out, HasSubstr("modhost plot FILE -o OUT.png"));
    const std::string plot = run({"help", "plot"}).out;
    for (const char* option : {"--xy X,Y", "--names A,B", "--size WxH", "--title TEXT"})
        EXPECT_THAT(plot, HasSubstr(option));
    EXPECT_THAT(run({"help", "render"}).out, HasSubstr("--plot FILE.png"));
}

}  // namespace
