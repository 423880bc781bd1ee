// Node drags: the mouse's movement in node units, the limits in their order, Ctrl's fine steps, and the
// texts and redraw every move sends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mouse_fixture.h"

namespace {

struct DragCase {
    const char* what;
    int32_t node;
    NodePoint before;  // where the node starts; the others as the constructor sets them
    int16_t endSeg;
    float zoom;
    float scrollOffset;
    int32_t dx;  // pixels; panel 200 x 100: half a unit a pixel in x at zoom 1, one unit in y
    int32_t dy;
    NodePoint after;
};

TEST_F(MouseTest, NodeDragsStopAtEachLimitInTheirOrder) {
    const DragCase cases[] = {
        {"moves by the mouse", 3, {30, 50}, 7, 1, 0, 8, -20, {34, 30}},
        {"zoom divides the time", 3, {30, 50}, 7, 2, 0, 8, 0, {32, 50}},
        {"below the bottom stops at level 0", 2, {20, 90}, 7, 1, 0, 0, 50, {20, 100}},
        {"above the top stops at level 10", 2, {20, 10}, 7, 1, 0, 0, -50, {20, 0}},
        {"no earlier than its predecessor and 0.05", 3, {30, 50}, 7, 1, 0, -100, 0, {20.05f, 50}},
        {"onto its successor's time, not past it", 3, {30, 50}, 7, 1, 0, 100, 0, {40, 50}},
        {"the last node in use has only the right edge", 3, {30, 50}, 2, 1, 0, 300, 0, {100, 50}},
        {"node 8 has only the right edge", 8, {80, 50}, 3, 1, 0, 300, 0, {100, 50}},
        // The right edge at zoom 2 with a scroll of 50 pixels: (200 * 0.5 + 50) / 2.
        {"the right-edge limit adds the scroll as it is", 8, {80, 50}, 7, 2, 50, 300, 0, {75, 50}},
    };
    for (const DragCase& c : cases) {
        GuiFakeHost fresh;  // every case on an editor of its own
        fresh.editor().initialise(false);
        GuiModule& e = fresh.editor();
        e.shape.endSeg = c.endSeg;
        e.zoom = c.zoom;
        e.scrollOffset = c.scrollOffset;
        e.shape.nodePoints[c.node] = c.before;
        SEPanelInfo p{200, 100, nullptr};
        e.draggedNode = c.node;
        fresh.mouseCaptured = true;
        e.lastMouse = {100, 50};
        e.onMouseMove(&p, left, {100 + c.dx, 50 + c.dy});
        EXPECT_EQ(e.shape.nodePoints[c.node].x, c.after.x) << c.what;
        EXPECT_EQ(e.shape.nodePoints[c.node].y, c.after.y) << c.what;
    }
}

// Node 0 sits at -10 (a "nodes" text may put it there): the least time 0.05 still holds.
TEST_F(MouseTest, ANodeKeepsTheLeastTimeWhenItsPredecessorLiesBeforeZero) {
    shape().nodePoints[0] = {-10, 100};
    down(20, 100);  // node 1
    move(-100, 100);
    EXPECT_EQ(shape().nodePoints[1].x, 0.05f);
}

// The successor's limit is applied last and wins: a successor lying before the predecessor (from a
// text) puts the node on the successor's time.
TEST_F(MouseTest, TheSuccessorLimitOverridesThePredecessorLimit) {
    shape().nodePoints[4] = {10, 100};
    down(60, 100);  // node 3 at 30
    move(70, 100);
    EXPECT_EQ(shape().nodePoints[3].x, 10.0f);
}

TEST_F(MouseTest, MovesAddUpFromWhereTheLastMoveLeftTheMouse) {
    down(80, 98);  // node 4 at (40, 100)
    move(84, 90);
    move(88, 70);
    EXPECT_EQ(shape().nodePoints[4].x, 44.0f);
    EXPECT_EQ(shape().nodePoints[4].y, 72.0f);
    EXPECT_EQ(editor().lastMouse.x, 88);
    EXPECT_EQ(editor().lastMouse.y, 70);
}

// With Ctrl, ten pixels move the node as one pixel does without it, on panels of several sizes.
TEST_F(MouseTest, CtrlDividesTheMovementByTen) {
    for (const SEPanelInfo size : {SEPanelInfo{200, 100, nullptr}, SEPanelInfo{400, 200, nullptr}}) {
        GuiFakeHost coarse;
        GuiFakeHost fine;
        for (GuiFakeHost* h : {&coarse, &fine}) {
            h->editor().shape.nodePoints[4] = {40, 50};
            h->editor().draggedNode = 4;
            h->mouseCaptured = true;
        }
        SEPanelInfo p = size;
        coarse.editor().onMouseMove(&p, left, {1, -1});
        fine.editor().onMouseMove(&p, left | ctrl, {10, -10});
        EXPECT_EQ(fine.editor().shape.nodePoints[4].x, coarse.editor().shape.nodePoints[4].x) << size.width;
        EXPECT_EQ(fine.editor().shape.nodePoints[4].y, coarse.editor().shape.nodePoints[4].y) << size.width;
        EXPECT_NE(coarse.editor().shape.nodePoints[4].x, 40.0f);
    }
}

TEST_F(MouseTest, ThePanelSizeOfEachDragSetsTheUnitsPerPixel) {
    panel = {400, 50, nullptr};
    down(120, 49);  // node 3 at (30, 100)
    move(124, 44);
    EXPECT_EQ(editor().seenWidth, 400);
    EXPECT_EQ(editor().seenHeight, 50);
    EXPECT_EQ(editor().xUnitsPerPixel, 0.25f);
    EXPECT_EQ(editor().yUnitsPerPixel, 2.0f);
    EXPECT_EQ(shape().nodePoints[3].x, 31.0f);
    EXPECT_EQ(shape().nodePoints[3].y, 90.0f);
}

// Each move sends "EnvParams" and then "nodes" of the new shape, and redraws; the release ends the drag.
TEST_F(MouseTest, EveryMoveSendsTheTextsAndRedraws) {
    down(20, 100);  // node 1 at (10, 100)
    host.calls.clear();
    move(30, 50);  // to (15, 50)
    ASSERT_EQ(host.textsSentTo(editorpin::envParams).size(), 1u);
    const std::string stagesZeroAndOne = "0.5,7.558579e-005,0.,-2.267574e-004,";
    EXPECT_EQ(host.textsSentTo(editorpin::envParams)[0].substr(0, stagesZeroAndOne.size()), stagesZeroAndOne);
    EXPECT_EQ(
        host.textsSentTo(editorpin::nodes),
        std::vector<std::string>{"(0.00000,-0.00000)(1.50000,5.00000)(2.00000,-0.00000)(3.00000,-0.00000)"
                                 "(4.00000,-0.00000)(5.00000,-0.00000)(6.00000,-0.00000)(7.00000,-0.00000)"
                                 "(8.00000,-0.00000)"});
    std::vector<int32_t> order;
    for (const GuiFakeHost::Call& call : host.calls)
        if (call.opcode == SE_GUI_SET_PIN_TEXT || call.opcode == SE_GUI_REDRAW)
            order.push_back(call.opcode == SE_GUI_REDRAW ? -1 : call.index);
    EXPECT_EQ(order, (std::vector<int32_t>{editorpin::envParams, editorpin::nodes, -1}));
    // The editor's own "nodes" set came back and was not read again.
    EXPECT_EQ(shape().nodePoints[1].x, 15.0f);
    EXPECT_EQ(editor().draggedNode, 1);
    up(30, 50);
    EXPECT_EQ(editor().draggedNode, -1);
    host.calls.clear();
    move(60, 60);
    EXPECT_TRUE(host.textsSentTo(editorpin::nodes).empty());
}

TEST_F(MouseTest, MovesWithoutTheCaptureAreIgnored) {
    down(20, 100);
    host.mouseCaptured = false;  // the host took the capture away
    move(40, 50);
    EXPECT_EQ(shape().nodePoints[1].x, 10.0f);
    EXPECT_EQ(host.callsOf(SE_GUI_SET_PIN_TEXT).size(), 0u);
    EXPECT_EQ(host.callsOf(SE_GUI_IS_MOUSE_CAPTURED).size(), 1u);
}

// Nodes that are not numbers take the limits: nothing that is not a number reaches the texts from a drag.
TEST_F(MouseTest, NodesThatAreNotNumbersTakeTheLimits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    shape().nodePoints[3] = {nan, nan};
    editor().draggedNode = 3;
    host.mouseCaptured = true;
    move(0, 0);
    EXPECT_EQ(shape().nodePoints[3].x, 20.05f);
    EXPECT_EQ(shape().nodePoints[3].y, 0.0f);
    // A panel without width gives units per pixel without end; the predecessor's limit holds the time.
    panel = {0, 100, nullptr};
    move(5, 0);
    EXPECT_EQ(shape().nodePoints[3].x, 20.05f);
    EXPECT_TRUE(std::isfinite(shape().nodePoints[3].y));
}

}  // namespace
