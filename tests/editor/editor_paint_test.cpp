// The editor's panel on a recording drawing table: coordinates, rounding, pens, colours, texts, order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gui_fake_host.h"
#include "panel_texts.h"
#include "recording_canvas.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The recording table ends each lineTo and polyline entry with the pen selected at that moment, so
// these texts are compared as the tail of an entry.
constexpr const char* linePen = "solid 0x567DF3";
constexpr const char* nodePen = "solid 0x00DCE6";
constexpr const char* holdPen = "dashDot 0x00DCE6";

// Sends paint events through the plug's dispatcher, as a host does, and checks the log of drawing
// calls. Tests change the shape, zoom, scroll offset and dragged node directly; those values stay
// for later paints in the same test.
class EditorPaintTest : public ::testing::Test {
protected:
    GuiModule& editor() { return host_.editor(); }
    EnvelopeShape& shape() { return host_.editor().shape; }

    // Paints on a fresh recording table and returns it.
    const RecordingCanvas& paint(int32_t w, int32_t h) {
        // Replacing the table destroys the previous one, so a reference returned by an earlier
        // paint() is invalid after the next call. Tests that paint twice use each log before
        // painting again.
        canvas_ = std::make_unique<RecordingCanvas>();
        SEPanelInfo panel{w, h, nullptr};
        editor().plug()->guiDispatch(editor().plug(), SE_GUI_EV_PAINT, 0,
                                     reinterpret_cast<intptr_t>(canvas_->deviceContext()), &panel, 0);
        return *canvas_;
    }

    // The envelope line's lineTo calls: those drawn after the line pen was first selected, up to the end
    // line.
    std::vector<std::string> envelopeLine() const {
        // Reads the latest table, so paint() must come first. Collection starts where the dash-dot
        // pen is created, which leaves out the axis and tick lines drawn earlier, and stops where
        // the dotted pen is created, before the end line's own lineTo.
        std::vector<std::string> lines;
        bool inLine = false;
        for (const std::string& entry : canvas_->log) {
            // rfind with position 0 is a starts-with test. "pen dot" does not match "pen dashDot",
            // so the two marks stay apart.
            if (entry.rfind("pen dot", 0) == 0) break;
            if (entry.rfind("pen dashDot", 0) == 0) inLine = true;
            if (inLine && entry.rfind("lineTo", 0) == 0) lines.push_back(entry);
        }
        return lines;
    }

    void setNodes(const std::vector<NodePoint>& nodes) {
        // Overwrites the first nodes and leaves the others at their present values. There is no
        // bounds check: the shape has nine nodes, so the list must not be longer.
        for (size_t k = 0; k < nodes.size(); ++k) shape().nodePoints[k] = nodes[k];
    }

private:
    GuiFakeHost host_;
    std::unique_ptr<RecordingCanvas> canvas_;
};

TEST_F(EditorPaintTest, BackgroundAxesLineMarkersAndStatusInThatOrder) {
    const RecordingCanvas& canvas = paint(200, 100);
    const std::vector<std::string>& log = canvas.log;
    ASSERT_GE(log.size(), 10u);
    EXPECT_EQ(log[0], "brush 0x00008C -> 1");
    // The fill goes one pixel past the 200 x 100 panel on both sides.
    EXPECT_EQ(log[1], "fillRect 0 0 201 101 brush 0x00008C");
    EXPECT_EQ(log[2], "pen solid 0xE0E0E0 -> 2");
    EXPECT_EQ(log[3], "select 2 -> 100");
    // The horizontal axis runs along y = 100 and the vertical one along x = 1, both with the pen
    // selected just before.
    EXPECT_THAT(std::vector<std::string>(log.begin() + 4, log.begin() + 8),
                ElementsAre("moveTo 0 100", "lineTo 200 100 solid 0xE0E0E0", "moveTo 1 0",
                            "lineTo 1 100 solid 0xE0E0E0"));
    // The phases follow each other: axes, labels, line, end line, markers, status line, clean-up.
    auto first = [&](const std::string& prefix) {
        // Gives the index of the first entry with this prefix, or log.size() when there is none. A
        // missing phase on the left of a comparison therefore cannot pass as the earlier one.
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0) return i;
        return log.size();
    };
    EXPECT_LT(first("font Arial -8"), first("pen solid 0x567DF3"));
    // Node 1 of the untouched shape is at x = 10, and a 200-pixel panel at zoom 1 has two pixels
    // per unit, so the envelope's first line ends at 20.
    EXPECT_LT(first("pen dashDot"), first("lineTo 20 100 " + std::string(linePen)));
    EXPECT_LT(first("lineTo 160 100"), first("pen dot 0xB4B4C8") + 100);
    EXPECT_LT(first("pen dot"), first("polyline"));
    EXPECT_LT(first("polyline"), first("font Arial -9"));
    // Handle 1 is the background brush: the first object made and the last one deleted.
    EXPECT_EQ(log.back(), "delete 1");
    EXPECT_EQ(canvas.liveObjects(), 0);
    EXPECT_EQ(canvas.deletedWhileSelected, 0);
}

TEST_F(EditorPaintTest, PreviousPenAndFontAreSelectedBackAndEverythingMadeIsDeleted) {
    // A sustain segment brings the node and hold pens into the envelope line, and a dragged node
    // adds the readout with its own font, so more objects have to be put back and deleted.
    shape().sustainSeg = 1;
    editor().draggedNode = 2;
    const RecordingCanvas& canvas = paint(200, 100);
    // Finds the handle the table gave to an object: from "pen solid 0x00DCE6 -> 5" it takes "5".
    // The 4 is the length of " -> ". If the object was made more than once, the first handle is
    // returned.
    auto handleOf = [&](const std::string& creation) {
        const std::vector<std::string> lines = canvas.linesStartingWith(creation + " -> ");
        return lines.empty() ? std::string("none") : lines.front().substr(creation.size() + 4);
    };
    const std::vector<std::string> selects = canvas.linesStartingWith("select");
    ASSERT_GE(selects.size(), 2u);
    // The stock font (101) and pen (100) go back in, replacing the status font and the marker pen.
    EXPECT_EQ(selects[selects.size() - 2], "select 101 -> " + handleOf("font Arial -9"));
    EXPECT_EQ(selects.back(), "select 100 -> " + handleOf("pen " + std::string(nodePen)));
    EXPECT_EQ(canvas.liveObjects(), 0);
    EXPECT_EQ(canvas.deletedWhileSelected, 0);
}

TEST_F(EditorPaintTest, LinePointsRoundHalvesToEvenAfterTheHalfPixel) {
    setNodes({{0, 100}, {10, 100}, {15, 50}, {10.5f, 25}});
    // endSeg counts from zero, so 2 leaves three segments, ending in nodes 1, 2 and 3. At two
    // pixels per unit, x = 10.5 becomes 21 and then 21.5 with the half pixel.
    shape().endSeg = 2;
    paint(200, 100);
    // 20.5, 100.5, 30.5 and 50.5 go to the even neighbour below, 21.5 and 25.5 above.
    EXPECT_THAT(envelopeLine(),
                ElementsAre("lineTo 20 100 " + std::string(linePen), "lineTo 30 50 " + std::string(linePen),
                            "lineTo 22 26 " + std::string(linePen)));
}

TEST_F(EditorPaintTest, WithoutSustainTheWholeLineIsInTheLineColour) {
    paint(200, 100);
    const std::vector<std::string> line = envelopeLine();
    // The untouched shape has endSeg 7, which gives eight segments, and no sustain segment, so no
    // hold line is added.
    ASSERT_EQ(line.size(), 8u);
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(line[static_cast<size_t>(k - 1)], "lineTo " + std::to_string(20 * k) + " 100 " + linePen);
}

TEST_F(EditorPaintTest, SustainGapHoldsInDashDotAndShiftsLaterNodes) {
    // Segment 0 ends in node 1, which makes node 1 the sustain node. The hold runs from 20 to 80,
    // and node 2 moves from 40 to 40 + 60 = 100. With the hold there are nine lines instead of
    // eight.
    shape().sustainSeg = 0;
    paint(200, 100);  // G = 60
    EXPECT_THAT(
        envelopeLine(),
        ElementsAre("lineTo 20 100 " + std::string(nodePen), "lineTo 80 100 " + std::string(holdPen),
                    "lineTo 100 100 " + std::string(linePen), "lineTo 120 100 " + std::string(linePen),
                    "lineTo 140 100 " + std::string(linePen), "lineTo 160 100 " + std::string(linePen),
                    "lineTo 180 100 " + std::string(linePen), "lineTo 200 100 " + std::string(linePen),
                    "lineTo 220 100 " + std::string(linePen)));
    // Markers: node 0 and the sustain node 1 in place, nodes 2 onwards G to the right.
    const std::vector<std::string> markers = paint(200, 100).linesStartingWith("polyline");
    // Node 8 keeps its marker although its shifted place, 160 + 60 - 4 = 216, is right of the
    // 200-pixel panel. The cut-off therefore goes by the place before the shift, here 156.
    ASSERT_EQ(markers.size(), 9u);
    // A marker is a closed square with sides of five pixels, beginning four pixels left of and
    // above the node: node 2 at (100, 100) spans 96 to 101 both ways. At node 0 the left side
    // comes out as -3, not -4.
    EXPECT_EQ(markers[0], "polyline -3,96 2,96 2,101 -3,101 -3,96 " + std::string(nodePen));
    EXPECT_EQ(markers[1], "polyline 16,96 21,96 21,101 16,101 16,96 " + std::string(nodePen));
    EXPECT_EQ(markers[2], "polyline 96,96 101,96 101,101 96,101 96,96 " + std::string(nodePen));
}

TEST_F(EditorPaintTest, NodesRightOfThePanelStopAtTheEdgeAndLoseTheirMarkers) {
    // Nodes 2 and 3 would lie at 300 and 320 pixels. Both stop at 200, and only then is the gap of
    // 60 added, so the hold and the last segment both end at 260.
    setNodes({{0, 100}, {10, 50}, {150, 50}, {160, 100}});
    shape().endSeg = 2;
    shape().sustainSeg = 1;
    paint(200, 100);
    EXPECT_THAT(
        envelopeLine(),
        ElementsAre("lineTo 20 50 " + std::string(linePen), "lineTo 200 50 " + std::string(nodePen),
                    "lineTo 260 50 " + std::string(holdPen), "lineTo 260 100 " + std::string(linePen)));
    // Node 2's marker would start at 296 > 200: it and node 3's are left out.
    EXPECT_EQ(paint(200, 100).linesStartingWith("polyline").size(), 2u);
}

TEST_F(EditorPaintTest, EndLineFollowsAmpMod) {
    shape().endSeg = 1;
    // Without Amp/Mod the dotted line goes down to the base line below the last node in use: node
    // 2 at x = 20, which is pixel 40.
    EXPECT_THAT(paint(200, 100).log, ::testing::Contains("lineTo 40 100 dot 0xB4B4C8"));
    shape().ampMod = 1;
    setNodes({{0, 100}, {10, 0}, {20, 40}});
    // With Amp/Mod it runs level from the last node to the right edge, here at node 2's height of
    // 40.
    EXPECT_THAT(paint(200, 100).log, ::testing::Contains("lineTo 200 40 dot 0xB4B4C8"));
}

TEST_F(EditorPaintTest, TimeTicksFollowTheZoom) {
    // Time ticks start at y 94 (one second) or 97 (short); no level tick starts there on a 100-pixel panel.
    auto tickCount = [&](float zoom, int length) {
        editor().zoom = zoom;
        // The leading space makes the match cover the whole y value: " 94" fits "moveTo 1 94" but
        // not a y of 194.
        const std::string end = " " + std::to_string(100 - length);
        int count = 0;
        for (const std::string& entry : paint(200, 100).linesStartingWith("moveTo "))
            if (entry.size() > end.size() && entry.compare(entry.size() - end.size(), end.size(), end) == 0)
                ++count;
        return count;
    };
    // Zoom 1: n = 200, ticks i = 0, 2, ..., 200: eleven one-second ticks and ninety short ones.
    EXPECT_EQ(tickCount(1.0f, 6), 11);
    // There are 101 ticks from 0 to 200 in steps of two, and the eleven multiples of twenty are
    // the long ones.
    EXPECT_EQ(tickCount(1.0f, 3), 90);
    // Below zoom 0.1 only the one-second ticks: n = 2222, every twentieth of i = 0 ... 2222.
    EXPECT_EQ(tickCount(0.09f, 3), 0);
    // n is the panel width divided by the zoom: 200 / 0.09 = 2222. The multiples of twenty from 0
    // to 2220 are 112.
    EXPECT_EQ(tickCount(0.09f, 6), 112);
    editor().zoom = 1.0f;
    editor().scrollOffset = 15.0f;
    // The scroll offset is subtracted in pixels. One second is 100 node units, or 200 pixels here,
    // so the tick at 20 pixels is the first short one, a tenth of a second in.
    const RecordingCanvas& canvas = paint(200, 100);
    EXPECT_THAT(canvas.log, ::testing::Contains("moveTo -14 94"));  // (0 - 15) + 1
    EXPECT_THAT(canvas.log, ::testing::Contains("moveTo 6 97"));    // (20 - 15) + 1
}

TEST_F(EditorPaintTest, LevelTicksAndLabels) {
    const RecordingCanvas& canvas = paint(200, 100);
    // A level tick is a move to (1, Y) and a line to (7, Y) or (4, Y).
    std::vector<std::string> levelTicks;
    // Looks at pairs of neighbouring entries, so the loop stops one before the end.
    for (size_t i = 0; i + 1 < canvas.log.size(); ++i) {
        const std::string& move = canvas.log[i];
        if (move.rfind("moveTo 1 ", 0) != 0) continue;
        const std::string y = move.substr(9);
        const std::string& next = canvas.log[i + 1];
        // The space after y keeps "9" from matching "90". The vertical axis also moves to x = 1,
        // but its line ends at x = 1 and is not counted.
        if (next.rfind("lineTo 7 " + y + " ", 0) == 0 || next.rfind("lineTo 4 " + y + " ", 0) == 0)
            levelTicks.push_back(next);
    }
    // Levels 0 to 10 lie ten pixels apart from the bottom up, with long ticks at 0, 5 and 10.
    // Level 0 is at y = 100 and level 10 at y = 0.
    ASSERT_EQ(levelTicks.size(), 11u);
    EXPECT_EQ(levelTicks[0], "lineTo 7 100 solid 0xE0E0E0");
    EXPECT_EQ(levelTicks[1], "lineTo 4 90 solid 0xE0E0E0");
    EXPECT_EQ(levelTicks[5], "lineTo 7 50 solid 0xE0E0E0");
    EXPECT_EQ(levelTicks[10], "lineTo 7 0 solid 0xE0E0E0");
    // Each even level has a label two pixels above its tick, padded to three characters: level 4
    // has its tick at y = 60 and its text at 58.
    EXPECT_THAT(canvas.linesStartingWith("text 3 "),
                ElementsAre("text 3 98 \"  0\" Arial -8 0xE0E0E0", "text 3 78 \"  2\" Arial -8 0xE0E0E0",
                            "text 3 58 \"  4\" Arial -8 0xE0E0E0", "text 3 38 \"  6\" Arial -8 0xE0E0E0",
                            "text 3 18 \"  8\" Arial -8 0xE0E0E0", "text 3 -2 \" 10\" Arial -8 0xE0E0E0"));
    // The label font is made, used with transparent text aligned left-top, and deleted.
    EXPECT_THAT(canvas.log, ::testing::IsSupersetOf({"textColour 0xE0E0E0", "bkMode 1", "textAlign 0"}));
}

TEST_F(EditorPaintTest, LabelsNeedMoreThanThirtyPixels) {
    EXPECT_TRUE(paint(200, 30).linesStartingWith("font Arial -8").empty());
    EXPECT_FALSE(paint(200, 30).linesStartingWith("moveTo 1 30").empty()) << "the ticks are drawn";
    // 31 is the smallest height with labels, so the two paints fix the limit from both sides.
    EXPECT_EQ(paint(200, 31).linesStartingWith("font Arial -8").size(), 1u);
}

TEST_F(EditorPaintTest, StatusLineAtTheBottomLeft) {
    const RecordingCanvas& canvas = paint(200, 100);
    EXPECT_THAT(canvas.linesStartingWith("text 20 "),
                ElementsAre("text 20 86 \"STAGES: 8  SUS: -  MOD: -\" Arial -9 0xE0E0E0"));
}

struct StatusCase {
    int32_t endSeg, sustainSeg, modulatedSeg;
    const char* text;
};

// Stages are shown as the index plus one. The last stage differs between the fields: sustainSeg 7
// shows '-', while modulatedSeg 7 shows 8.
TEST(PanelTexts, StatusLineCharacters) {
    const StatusCase cases[] = {
        {7, 8, 8, "STAGES: 8  SUS: -  MOD: -"},
        {3, 2, 0, "STAGES: 4  SUS: 3  MOD: 1"},
        {0, 6, 7, "STAGES: 1  SUS: 7  MOD: 8"},
        {7, 7, 8, "STAGES: 8  SUS: -  MOD: -"},
        {8, -1, -1, "STAGES: !  SUS: -  MOD: -"},
        // Values no list reaches show '!' instead of reading outside the tables.
        {9, -2, -2, "STAGES: !  SUS: !  MOD: !"},
        {-1, -32768, 32767, "STAGES: !  SUS: !  MOD: -"},
    };
    for (const StatusCase& c : cases)
        EXPECT_EQ(paneltext::statusLine(c.endSeg, c.sustainSeg, c.modulatedSeg), c.text);
}

TEST_F(EditorPaintTest, ReadoutShowsMoreDecimalsAsTheZoomGrows) {
    // Level is (100 - y) / 10, so y = 30 gives 7.0. A node unit is 10 ms: the segment from 20 to
    // 45 lasts 250 ms, and the last node in use, at 80, gives 800 ms.
    setNodes({{0, 100}, {10, 100}, {20, 100}, {45, 30}});
    editor().draggedNode = 3;
    struct Case {
        float zoom;
        const char* text;
    };
    const Case cases[] = {{1.0f, "LVL= 7.0  SEG= 250 ms  ENV= 800 ms"},
                          {5.0f, "LVL= 7.0  SEG= 250 ms  ENV= 800 ms"},
                          {10.0f, "LVL= 7.0  SEG=250.0 ms  ENV= 800 ms"},
                          {50.0f, "LVL= 7.0  SEG=250.0 ms  ENV= 800 ms"},
                          {60.0f, "LVL= 7.0  SEG=250.00 ms  ENV= 800 ms"}};
    for (const Case& c : cases) {
        editor().zoom = c.zoom;
        const RecordingCanvas& canvas = paint(200, 100);
        const std::string text(c.text);
        // The readout is centred by its measured width, so its left edge follows the number of
        // characters, which grows with the decimals.
        const int32_t left = (200 - static_cast<int32_t>(text.size()) * RecordingCanvas::charWidth) / 2;
        EXPECT_THAT(canvas.log,
                    ::testing::Contains("extent \"" + text + "\" -> " +
                                        std::to_string(text.size() * RecordingCanvas::charWidth) + "x9"));
        EXPECT_THAT(canvas.log, ::testing::Contains("text " + std::to_string(left) + " 2 \"" + text +
                                                    "\" Arial -9 0xE0E0E0"));
        // One font belongs to the status line and one to the readout; both must be gone after the
        // paint.
        EXPECT_EQ(canvas.linesStartingWith("font Arial -9").size(), 2u);
        EXPECT_EQ(canvas.liveObjects(), 0);
    }
}

TEST_F(EditorPaintTest, ReadoutOfNodeZeroHasNoSegment) {
    // Node 0 has no segment before it, so its time is 0 while the total stays 800 ms.
    editor().draggedNode = 0;
    const std::string text = "LVL= 0.0  SEG=   0 ms  ENV= 800 ms";
    const int32_t left = (200 - static_cast<int32_t>(text.size()) * RecordingCanvas::charWidth) / 2;
    EXPECT_EQ(
        paint(200, 100).linesStartingWith("text " + std::to_string(left) + " 2 \"" + text + "\"").size(), 1u);
}

// Settings and nodes no editor sends must not make the drawing read outside the nodes or tables.
TEST_F(EditorPaintTest, OutOfRangeSettingsAndNodesDrawWithinBounds) {
    const int16_t segments[] = {-32768, -2, -1, 8, 9, 100, 32767};
    for (const int16_t endSeg : segments) {
        for (const int16_t other : segments) {
            shape().endSeg = endSeg;
            shape().sustainSeg = other;
            shape().modulatedSeg = other;
            editor().draggedNode = other;
            const RecordingCanvas& canvas = paint(200, 100);
            // Nine is the upper limit in both checks: eight segments plus one hold line, and one
            // marker for each of the nine nodes.
            EXPECT_LE(envelopeLine().size(), 9u);
            EXPECT_LE(canvas.linesStartingWith("polyline").size(), 9u);
            EXPECT_EQ(canvas.liveObjects(), 0);
        }
    }
    const float odd[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 3e38f, -3e38f};
    shape().endSeg = 7;
    shape().sustainSeg = 3;
    editor().draggedNode = 4;
    for (const float value : odd) {
        for (NodePoint& node : shape().nodePoints) node = {value, value};
        // Zoom is a divisor, so zero, negative, infinite and NaN values lead to results that fit
        // no int; converting those without a range check would be undefined behaviour.
        for (const float zoom : {1.0f, 0.0f, -1.0f, value}) {
            editor().zoom = zoom;
            editor().scrollOffset = value;
            const RecordingCanvas& canvas = paint(200, 100);
            EXPECT_EQ(canvas.liveObjects(), 0);
        }
    }
    // Nodes, zoom and scroll offset still hold the last odd value here. The largest side matters
    // because the background fill reaches one past the width and height, which would overflow an
    // int32_t.
    for (const int32_t side :
         {0, -5, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(paint(side, side).liveObjects(), 0);
}

// Has no expectations: it passes when the three calls return without a crash. It calls paint
// directly so that the panel can be null as well.
TEST_F(EditorPaintTest, AContextThatIsNoDrawingTableDrawsNothing) {
    SEPanelInfo panel{200, 100, nullptr};
    int notATable = 0;
    editor().paint(&notATable, &panel);
    editor().paint(nullptr, &panel);
    editor().paint(nullptr, nullptr);
}

}  // namespace
