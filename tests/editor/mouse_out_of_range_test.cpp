// Segment settings outside their lists (from the pins, as the host stores them) reach the mouse editing
// as they are: every gesture stays within the nine nodes and the fields keep 16-bit values.
#include <gtest/gtest.h>

#include "mouse_fixture.h"

namespace {

// "End Seg" 100 with its pin at 3: a refused "STAGES" step still counts as raised, and the spacing stops
// at node 8 instead of writing past the nodes into the settings.
TEST_F(MouseTest, SpacingStopsAtNodeEightWhateverEndSegHolds) {
    for (NodePoint& node : shape().nodePoints) node = {0, 0};
    setSetting(editorpin::endSeg, 3);
    shape().endSeg = 100;
    shape().sustainSeg = 8;
    down(60, 85);
    move(60, 81);
    EXPECT_EQ(shape().endSeg, 100);
    EXPECT_EQ(shape().sustainSeg, 8);
    EXPECT_EQ(shape().modulatedSeg, 8);
    for (int k = 1; k < shapeNodeCount; ++k) EXPECT_EQ(shape().nodePoints[k].x, 10.0f * k) << k;
}

// The fit takes the last node in use kept within nodes 0 to 8.
TEST_F(MouseTest, TheFitKeepsTheLastNodeInUseWithinTheNodes) {
    const struct {
        int32_t endSeg;
        float zoom;
    } cases[] = {{100, 80.0f / 110.0f}, {8, 80.0f / 110.0f}, {-1, 80.0f / 30.0f}, {-300, 80.0f / 30.0f}};
    for (const auto& c : cases) {
        setSetting(editorpin::endSeg, c.endSeg);
        click(180, 40);
        click(180, 40);
        EXPECT_EQ(editor().zoom, c.zoom) << c.endSeg;
    }
}

// Every gesture on every combination of settings outside their lists: picks and drags of each node,
// steps of each field both ways, zoom, scroll and the fit. The sanitizers watch the indexes.
TEST_F(MouseTest, EveryGestureStaysWithinTheNodesForSettingsOutsideTheirLists) {
    const int32_t endSegs[] = {-32768, -5, -1, 8, 9, 100, 32767};
    const int32_t sustainSegs[] = {-32768, -3, -2, 7, 200, 32767};
    const int32_t modulatedSegs[] = {-32768, -2, 9, 300, 32767};
    for (const int32_t endSeg : endSegs)
        for (const int32_t sustainSeg : sustainSegs)
            for (const int32_t modulatedSeg : modulatedSegs) {
                GuiFakeHost fresh;
                fresh.editor().initialise(false);
                fresh.setInt(editorpin::endSeg, endSeg);
                fresh.setInt(editorpin::sustainSeg, sustainSeg);
                fresh.setInt(editorpin::modulatedSeg, modulatedSeg);
                for (const int32_t pin : {editorpin::endSeg, editorpin::sustainSeg, editorpin::modulatedSeg})
                    fresh.change(pin);
                GuiModule& e = fresh.editor();
                SEPanelInfo p{200, 100, nullptr};
                for (int32_t node = 1; node < shapeNodeCount; ++node) {
                    const SEPoint at{node * 20, 98};
                    e.onMouseDown(&p, MouseTest::left, at);
                    e.onMouseMove(&p, MouseTest::left, {at.x + 300, 10});
                    e.onMouseMove(&p, MouseTest::left, {at.x - 300, 10});
                    e.onMouseUp(&p, 0, {at.x - 300, 10});
                }
                for (const int32_t x : {60, 95, 130})
                    for (const int32_t y : {0, 200, -200}) {
                        e.onMouseDown(&p, MouseTest::left, {x, 85});
                        e.onMouseMove(&p, MouseTest::left, {x, y});
                        e.onMouseUp(&p, 0, {x, y});
                    }
                e.onMouseDown(&p, MouseTest::left | MouseTest::shift, {180, 40});
                e.onMouseMove(&p, MouseTest::left | MouseTest::shift, {190, 40});
                e.onMouseMove(&p, MouseTest::left, {150, 40});
                e.onMouseUp(&p, 0, {180, 40});
                e.onMouseUp(&p, 0, {180, 40});
                // What the steps may set stays a 16-bit value the pins carry back unchanged.
                EXPECT_EQ(fresh.intValue(editorpin::endSeg), e.shape.endSeg);
                EXPECT_EQ(fresh.intValue(editorpin::sustainSeg), e.shape.sustainSeg);
                EXPECT_EQ(fresh.intValue(editorpin::modulatedSeg), e.shape.modulatedSeg);
            }
}

}  // namespace
