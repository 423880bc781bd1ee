// The view under the mouse: Shift-drag zoom within its range, scroll with its floor and the right-button
// factor, and the releases: Ctrl-click resets the view, a second release on one pixel fits it.
#include <gtest/gtest.h>

#include "mouse_fixture.h"

namespace {

constexpr int32_t emptyX = 180;  // no node and no field here on the default shape
constexpr int32_t emptyY = 40;

TEST_F(MouseTest, ShiftDragZoomsByOnePercentAPixel) {
    down(emptyX, emptyY, left | shift);
    move(emptyX + 10, emptyY, left | shift);
    EXPECT_EQ(editor().zoom, 1.1f);
    EXPECT_EQ(floatsWritten(editorpin::horizZoom), std::vector<float>{1.1f});
    EXPECT_EQ(host.floatValue(editorpin::horizZoom), 1.1f);
    move(emptyX, emptyY, left | shift);  // 10 pixels back: 1% of the new zoom each
    EXPECT_EQ(editor().zoom, 1.1f - 10 * 1.1f * 0.01f);
    EXPECT_EQ(editor().scrollOffset, 0.0f) << "the zoom is not centred on any point";
}

struct ZoomCase {
    float zoom;
    int32_t dx;
    float after;
};

TEST_F(MouseTest, ZoomStepsLeavingTheRangeAreIgnored) {
    const ZoomCase cases[] = {
        {50.0f, 100, 100.0f},                           // 100 itself is allowed
        {99.0f, 2, 99.0f},                              // 100.98
        {0.0102f, -1, 0.0102f + -1 * 0.0102f * 0.01f},  // 0.010098
        {0.0102f, -2, 0.0102f},                         // 0.009996
    };
    for (const ZoomCase& c : cases) {
        GuiFakeHost fresh;
        fresh.editor().zoom = c.zoom;
        SEPanelInfo p{200, 100, nullptr};
        fresh.editor().onMouseDown(&p, left | shift, {emptyX, emptyY});
        fresh.editor().onMouseMove(&p, left | shift, {emptyX + c.dx, emptyY});
        EXPECT_EQ(fresh.editor().zoom, c.after) << c.zoom << " " << c.dx;
        const bool ignored = c.after == c.zoom;
        EXPECT_EQ(fresh.callsOf(SE_GUI_SET_PIN_VALUE).empty(), ignored) << c.zoom << " " << c.dx;
    }
}

// An ignored step leaves the mouse where the zoom last changed; the next step counts from there.
TEST_F(MouseTest, AfterAnIgnoredZoomStepTheNextCountsFromTheLastChange) {
    editor().zoom = 90.0f;
    down(emptyX, emptyY, left | shift);
    move(emptyX + 20, emptyY, left | shift);  // 108: ignored
    EXPECT_EQ(editor().zoom, 90.0f);
    move(emptyX + 5, emptyY, left | shift);
    EXPECT_EQ(editor().zoom, 90.0f + 5 * 90.0f * 0.01f);
}

TEST_F(MouseTest, DraggingScrollsWithAFloorAndTenfoldWithTheRightButton) {
    down(emptyX, emptyY);
    move(emptyX - 30, emptyY);  // the picture follows the mouse to the left
    EXPECT_EQ(editor().scrollOffset, 30.0f);
    EXPECT_EQ(floatsWritten(editorpin::horizScrollOffset), std::vector<float>{30.0f});
    move(emptyX - 10, emptyY);
    EXPECT_EQ(editor().scrollOffset, 10.0f);
    move(emptyX + 40, emptyY);  // past the start
    EXPECT_EQ(editor().scrollOffset, 0.0f);
    move(emptyX + 37, emptyY, left | right);
    EXPECT_EQ(editor().scrollOffset, 30.0f);
    EXPECT_EQ(editor().zoom, 1.0f);
    // Without the left button a move does nothing, the right one alone included.
    const size_t calls = host.calls.size();
    move(emptyX, emptyY, right);
    move(emptyX - 50, emptyY, 0);
    EXPECT_EQ(editor().scrollOffset, 30.0f);
    EXPECT_EQ(host.calls.size(), calls + 2) << "only the two capture questions";
}

TEST_F(MouseTest, CtrlClickResetsZoomAndScroll) {
    editor().zoom = 3.0f;
    editor().scrollOffset = 40.0f;
    click(emptyX, emptyY, ctrl);
    EXPECT_EQ(editor().zoom, 1.0f);
    EXPECT_EQ(editor().scrollOffset, 0.0f);
    std::vector<int32_t> pins;
    for (const GuiFakeHost::Call& call : host.callsOf(SE_GUI_SET_PIN_VALUE)) pins.push_back(call.index);
    EXPECT_EQ(pins, (std::vector<int32_t>{editorpin::horizScrollOffset, editorpin::horizZoom}));
    EXPECT_EQ(host.floatValue(editorpin::horizZoom), 1.0f);
}

TEST_F(MouseTest, CtrlReleaseElsewhereOrOnANodeKeepsTheView) {
    editor().zoom = 3.0f;
    down(emptyX, emptyY, left | ctrl);
    up(emptyX + 1, emptyY, ctrl);
    EXPECT_EQ(editor().zoom, 3.0f);
    editor().zoom = 2.0f;
    click(40, 100, ctrl);  // node 1 at zoom 2
    EXPECT_EQ(editor().zoom, 2.0f);
}

// Two releases on one pixel fit the view: zoom 80 / (x of the last node in use + 30), scroll 0.
TEST_F(MouseTest, TwoReleasesOnOnePixelFitTheView) {
    editor().scrollOffset = 25.0f;
    editor().zoom = 4.0f;
    click(emptyX, emptyY);
    EXPECT_EQ(editor().zoom, 4.0f);
    click(emptyX, emptyY);
    EXPECT_EQ(editor().zoom, 80.0f / 110.0f);
    EXPECT_EQ(editor().scrollOffset, 0.0f);
    EXPECT_EQ(host.floatValue(editorpin::horizZoom), 80.0f / 110.0f);
    EXPECT_EQ(host.floatValue(editorpin::horizScrollOffset), 0.0f);
    // A third release there is a first one again; a fourth fits again.
    editor().zoom = 4.0f;
    click(emptyX, emptyY);
    EXPECT_EQ(editor().zoom, 4.0f);
    click(emptyX, emptyY);
    EXPECT_EQ(editor().zoom, 80.0f / 110.0f);
}

TEST_F(MouseTest, TheFitFollowsTheLastNodeInUse) {
    editor().zoom = 4.0f;
    setSetting(editorpin::endSeg, 2);
    shape().nodePoints[3].x = 50;
    click(emptyX, emptyY);
    click(emptyX, emptyY);
    EXPECT_EQ(editor().zoom, 1.0f);
}

TEST_F(MouseTest, ReleasesOnRowOrColumnZeroNeverPair) {
    for (const SEPoint point : {SEPoint{0, emptyY}, SEPoint{emptyX, 0}}) {
        editor().zoom = 4.0f;
        click(point.x, point.y);
        click(point.x, point.y);
        click(point.x, point.y);
        EXPECT_EQ(editor().zoom, 4.0f) << point.x << "," << point.y;
    }
}

// The release that ends a node drag is remembered as the last click, but never completes a pair itself.
TEST_F(MouseTest, ANodeDragReleaseIsRememberedButNeverFits) {
    editor().zoom = 2.0f;
    click(40, 98);  // node 1 at (10, 100)
    click(40, 98);
    EXPECT_EQ(editor().zoom, 2.0f);
    editor().zoom = 1.0f;
    down(20, 98);
    move(150, 98);  // node 1 stops on node 2's time, x 20: the mouse leaves it behind
    up(150, 98);
    EXPECT_EQ(shape().nodePoints[1].x, 20.0f);
    click(150, 98);  // nothing here: the second release on this pixel
    EXPECT_EQ(editor().zoom, 80.0f / 110.0f);
}

// lastClick survives gestures: a scroll whose release comes back to the pixel of the last click fits too.
TEST_F(MouseTest, AnyGestureReleasedOnTheLastClickFits) {
    editor().zoom = 3.0f;
    click(emptyX, emptyY);
    down(emptyX, emptyY);
    move(emptyX - 10, emptyY);
    up(emptyX, emptyY);
    EXPECT_EQ(editor().zoom, 80.0f / 110.0f);
    EXPECT_EQ(editor().scrollOffset, 0.0f);
}

TEST_F(MouseTest, AReleaseEndsTheGesture) {
    for (NodePoint& node : shape().nodePoints) node.y = 0;
    down(95, 85);
    EXPECT_EQ(editor().draggedField, 1);
    host.calls.clear();
    up(95, 85);
    EXPECT_EQ(editor().draggedField, -1);
    EXPECT_EQ(editor().draggedNode, -1);
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].opcode, SE_GUI_RELEASE_MOUSE);
    EXPECT_EQ(host.calls[1].opcode, SE_GUI_REDRAW);
}

}  // namespace
