// What a press picks: node hit boxes where the nodes are drawn, their order, the status-line fields,
// and the capture a press takes.
#include <gtest/gtest.h>

#include "mouse_fixture.h"

namespace {

// A press and what it picks: a node, or a status-line field; -1 none.
struct PickCase {
    int32_t x;
    int32_t y;
    int32_t picked;
};

// Panel 200 x 100 at zoom 1: node 3 at (50, 50) is drawn around pixel (100, 50); its box runs from
// (94, 44) to (106, 56), the left and top edges inside, the right and bottom edges outside.
TEST_F(MouseTest, NodeBoxHoldsItsLeftAndTopEdgesNotItsRightAndBottom) {
    const PickCase cases[] = {
        {94, 44, 3},  {105, 44, 3},  {94, 55, 3},   {105, 55, 3},  {100, 50, 3},
        {93, 50, -1}, {106, 50, -1}, {100, 43, -1}, {100, 56, -1},
    };
    for (const PickCase& c : cases) {
        shape().nodePoints[3] = {50, 50};
        down(c.x, c.y);
        EXPECT_EQ(editor().draggedNode, c.picked) << c.x << "," << c.y;
        up(c.x, c.y);
    }
}

struct ViewCase {
    float zoom;
    float scrollOffset;
    int16_t sustainSeg;
    int32_t boxLeft;  // the box of node 2 at (20, 40): 12 pixels wide from here, y 34 to 46
};

// The box follows the drawing: zoom scales x, the scroll moves it left, and nodes after the sustain
// node lie 30 / zoom units further right (the sustain gap).
TEST_F(MouseTest, NodeBoxFollowsZoomScrollAndTheSustainGap) {
    const ViewCase cases[] = {
        {1.0f, 0.0f, 8, 34},    // 20 units at 2 pixels a unit
        {2.0f, 0.0f, 8, 74},    // 4 pixels a unit
        {2.0f, 10.0f, 8, 64},   // ten pixels to the left
        {1.0f, 0.0f, 1, 34},    // node 2 is the sustain node itself: not moved
        {1.0f, 0.0f, 0, 94},    // after the sustain node: 30 units (60 pixels) further right
        {2.0f, 10.0f, 0, 124},  // 20 + 15 units at 4 pixels, less the scroll
        {0.5f, 0.0f, 0, 74},    // 20 + 60 units at 1 pixel
    };
    for (const ViewCase& c : cases) {
        editor().zoom = c.zoom;
        editor().scrollOffset = c.scrollOffset;
        shape().sustainSeg = c.sustainSeg;
        for (NodePoint& node : shape().nodePoints) node.y = 0;  // the others out of the way, at the top
        shape().nodePoints[2] = {20, 40};
        for (const PickCase& p : {PickCase{c.boxLeft, 34, 2}, PickCase{c.boxLeft + 11, 45, 2},
                                  PickCase{c.boxLeft - 1, 40, -1}, PickCase{c.boxLeft + 12, 40, -1}}) {
            down(p.x, p.y);
            EXPECT_EQ(editor().draggedNode, p.picked)
                << "zoom " << c.zoom << " scroll " << c.scrollOffset << " sustain " << c.sustainSeg << " at "
                << p.x << "," << p.y;
            up(p.x, p.y);
        }
    }
}

TEST_F(MouseTest, OverlappingBoxesPickTheLowerNodeAndNodeZeroIsNeverPicked) {
    setNodes({{0, 50}, {0, 50}, {2, 52}});
    down(0, 50);
    EXPECT_EQ(editor().draggedNode, 1) << "node 0 lies here too, and node 2's box holds the point";
    up(0, 50);
    setNodes({{30, 20}});
    down(60, 20);
    EXPECT_EQ(editor().draggedNode, -1);
}

TEST_F(MouseTest, NodesBeyondTheLastInUseArePickedAlthoughNotDrawn) {
    setSetting(editorpin::endSeg, 2);
    down(120, 98);  // node 6 at (60, 100)
    EXPECT_EQ(editor().draggedNode, 6);
}

// Panel height 100: the boxes run from y 70 to 99, x 50 to 74 ("STAGES"), 86 to 110 ("SUS") and 122 to
// 146 ("MOD").
TEST_F(MouseTest, StatusLineFieldBoxes) {
    const PickCase cases[] = {
        {50, 70, 0},   {74, 99, 0},  {49, 80, -1}, {75, 80, -1},  {86, 70, 1},  {110, 99, 1},
        {111, 80, -1}, {122, 85, 2}, {146, 70, 2}, {147, 85, -1}, {60, 69, -1}, {60, 100, -1},
    };
    for (NodePoint& node : shape().nodePoints) node.y = 0;  // no node down there
    for (const PickCase& c : cases) {
        down(c.x, c.y);
        EXPECT_EQ(editor().draggedField, c.picked) << c.x << "," << c.y;
        EXPECT_EQ(editor().fieldSteps, 0);
        up(c.x, c.y);
    }
    // The boxes sit 30 pixels above the bottom of any panel.
    panel = {200, 300, nullptr};
    down(60, 270);
    EXPECT_EQ(editor().draggedField, 0);
}

TEST_F(MouseTest, APressWithoutAFieldKeepsTheFieldOfAnEarlierPress) {
    for (NodePoint& node : shape().nodePoints) node.y = 0;
    down(130, 80);
    down(180, 40);  // a second press without a release in between
    EXPECT_EQ(editor().draggedField, 2);
}

// A press on both a node and a field picks both; the moves drag the node.
TEST_F(MouseTest, ANodeOnAFieldIsDraggedRatherThanTheField) {
    down(60, 96);  // node 3 at (30, 100) and "STAGES"
    EXPECT_EQ(editor().draggedNode, 3);
    EXPECT_EQ(editor().draggedField, 0);
    move(60, 56);
    EXPECT_EQ(shape().nodePoints[3].y, 60.0f);
    EXPECT_EQ(shape().endSeg, 7);
    EXPECT_TRUE(pinValuesWritten(editorpin::endSeg).empty());
}

TEST_F(MouseTest, APressCapturesTheMouseAndRedrawsOnlyForANode) {
    down(180, 20);
    EXPECT_TRUE(host.mouseCaptured);
    EXPECT_EQ(host.redraws(), 0);
    EXPECT_EQ(editor().lastMouse.x, 180);
    EXPECT_EQ(editor().pressPoint.y, 20);
    up(180, 20);
    EXPECT_FALSE(host.mouseCaptured);
    host.calls.clear();
    down(20, 100);
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].opcode, SE_GUI_REDRAW);
    EXPECT_EQ(host.calls[1].opcode, SE_GUI_CAPTURE_MOUSE);
}

}  // namespace
