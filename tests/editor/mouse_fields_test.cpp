// Status-line drags: steps of 4 pixels upwards step "STAGES", "SUS" and "MOD" within the limits each puts
// on the others; the settings go to their pins, and a raised "End Seg" spaces the nodes that enter use.
#include <gtest/gtest.h>

#include "mouse_fixture.h"

namespace {

constexpr int32_t stagesX = 60;
constexpr int32_t susX = 95;
constexpr int32_t modX = 130;
constexpr int32_t fieldY = 85;

struct Settings {
    int16_t endSeg;
    int16_t sustainSeg;
    int16_t modulatedSeg;
};

struct StepCase {
    const char* what;
    int32_t x;
    Settings before;
    std::vector<int32_t> moves;  // y of each move from the press at fieldY
    Settings after;
};

TEST_F(MouseTest, FieldStepsAndTheirRefusals) {
    const StepCase cases[] = {
        {"SUS up from none counts from 0: stage 2", susX, {7, 8, 8}, {81}, {7, 1, 8}},
        {"SUS down from stage 1 is none", susX, {7, 0, 8}, {89}, {7, 8, 8}},
        {"3 pixels are no step", susX, {7, 2, 8}, {82, 88}, {7, 2, 8}},
        {"SUS steps up to below the end stage", susX, {3, 0, 8}, {81, 77}, {3, 2, 8}},
        {"SUS onto the end stage is refused", susX, {3, 2, 8}, {81}, {3, 2, 8}},
        {"SUS from none onto the end stage is refused", susX, {1, 8, 8}, {81}, {1, 8, 8}},
        {"SUS 7 counts as none", susX, {7, 7, 8}, {77}, {7, 2, 8}},
        {"MOD up from none counts from 0", modX, {7, 8, 8}, {81}, {7, 8, 1}},
        {"MOD may be the end stage", modX, {3, 8, 2}, {81}, {3, 8, 3}},
        {"MOD past the end stage is refused", modX, {3, 8, 3}, {81}, {3, 8, 3}},
        {"MOD down from stage 1 is none", modX, {7, 8, 0}, {89}, {7, 8, 8}},
        {"STAGES down one", stagesX, {7, 8, 8}, {89}, {6, 8, 8}},
        {"STAGES above 8 is refused", stagesX, {7, 8, 8}, {81}, {7, 8, 8}},
        {"STAGES below 1 is refused", stagesX, {0, 8, 8}, {89}, {0, 8, 8}},
        {"STAGES onto the sustain stage is refused", stagesX, {3, 2, 8}, {89}, {3, 2, 8}},
        {"STAGES onto the modulated stage", stagesX, {4, 8, 3}, {89}, {3, 8, 3}},
        {"STAGES below the modulated stage is refused", stagesX, {3, 8, 3}, {89}, {3, 8, 3}},
        {"steps count from the press", stagesX, {2, 8, 8}, {81, 77, 73, 81}, {3, 8, 8}},
        // The refused step is used up: coming back down one step lowers from 7.
        {"refused steps are used up", stagesX, {7, 8, 8}, {81, 77, 81}, {6, 8, 8}},
    };
    for (const StepCase& c : cases) {
        GuiFakeHost fresh;
        fresh.editor().initialise(false);
        for (NodePoint& node : fresh.editor().shape.nodePoints) node.y = 0;  // no node on the status line
        fresh.setInt(editorpin::endSeg, c.before.endSeg);
        fresh.setInt(editorpin::sustainSeg, c.before.sustainSeg);
        fresh.setInt(editorpin::modulatedSeg, c.before.modulatedSeg);
        for (const int32_t pin : {editorpin::endSeg, editorpin::sustainSeg, editorpin::modulatedSeg})
            fresh.change(pin);
        SEPanelInfo p{200, 100, nullptr};
        GuiModule& e = fresh.editor();
        e.onMouseDown(&p, left, {c.x, fieldY});
        for (const int32_t y : c.moves) e.onMouseMove(&p, left, {c.x, y});
        const Settings after{e.shape.endSeg, e.shape.sustainSeg, e.shape.modulatedSeg};
        EXPECT_EQ(after.endSeg, c.after.endSeg) << c.what;
        EXPECT_EQ(after.sustainSeg, c.after.sustainSeg) << c.what;
        EXPECT_EQ(after.modulatedSeg, c.after.modulatedSeg) << c.what;
        // The pins hold what the editor holds.
        EXPECT_EQ(fresh.intValue(editorpin::endSeg), c.after.endSeg) << c.what;
        EXPECT_EQ(fresh.intValue(editorpin::sustainSeg), c.after.sustainSeg) << c.what;
        EXPECT_EQ(fresh.intValue(editorpin::modulatedSeg), c.after.modulatedSeg) << c.what;
    }
}

// Each step writes its setting, refused or not; only "STAGES" sends the nodes. No step, no call.
TEST_F(MouseTest, AStepWritesItsPinAndStagesSendsTheNodes) {
    for (NodePoint& node : shape().nodePoints) node.y = 0;
    down(susX, fieldY);
    move(susX, 82);
    EXPECT_TRUE(host.callsOf(SE_GUI_SET_PIN_VALUE).empty());
    EXPECT_EQ(host.redraws(), 0);
    move(susX, 81);
    EXPECT_EQ(pinValuesWritten(editorpin::sustainSeg), std::vector<int32_t>{1});
    EXPECT_TRUE(host.textsSentTo(editorpin::nodes).empty());
    EXPECT_EQ(host.redraws(), 2);  // the pin's report and the step
    up(susX, 81);

    host.calls.clear();
    down(stagesX, fieldY);
    move(stagesX, 81);  // refused: "End Seg" is 7 already
    EXPECT_EQ(pinValuesWritten(editorpin::endSeg), std::vector<int32_t>{7});
    EXPECT_EQ(host.textsSentTo(editorpin::nodes).size(), 1u);
    EXPECT_EQ(host.textsSentTo(editorpin::envParams).back(), [] {
        std::string text;
        for (int k = 0; k < 8; ++k) text += "1.,4410,";
        return text;
    }());
}

// "End Seg" from 3 to 4 with nodes 4 and 5 at x 0: node 4 goes 10 units after node 3, node 5 (the new
// last node in use) 10 after node 4.
TEST_F(MouseTest, RaisingEndSegSpacesTheNodesThatEnterUse) {
    setNodes({{0, 100}, {5, 0}, {20, 50}, {35, 60}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {90, 0}});
    setSetting(editorpin::endSeg, 3);
    down(stagesX, fieldY);
    move(stagesX, 81);
    EXPECT_EQ(shape().endSeg, 4);
    EXPECT_EQ(shape().nodePoints[4].x, 45.0f);
    EXPECT_EQ(shape().nodePoints[5].x, 55.0f);
    EXPECT_EQ(shape().nodePoints[6].x, 0.0f) << "not in use";
    EXPECT_EQ(shape().nodePoints[4].y, 0.0f) << "levels stay";
    // The texts carry the spaced nodes; "EnvParams" now has five stages in use.
    EXPECT_NE(host.textsSentTo(editorpin::nodes)
                  .back()
                  .find("(3.50000,4.00000)(4.50000,10.00000)(5.50000,10.00000)"),
              std::string::npos);
    EXPECT_EQ(host.textsSentTo(editorpin::envParams).back(),
              "1.,4.535147e-004,0.5,-7.558579e-005,0.4,-1.511716e-005,1.,1.360544e-004,1.,4410,"
              "0.,0,0.,0,0.,0,");
    // Lowering it again moves nothing.
    shape().nodePoints[5].x = 0;
    move(stagesX, 85);
    EXPECT_EQ(shape().endSeg, 3);
    EXPECT_EQ(shape().nodePoints[5].x, 0.0f);
}

// Only nodes that do not lie right of their predecessor move, from node 1 up, each after the one before.
TEST_F(MouseTest, SpacingLeavesRisingNodesAlone) {
    setNodes({{0, 100}, {0, 0}, {30, 50}, {30, 60}, {20, 0}});
    setSetting(editorpin::endSeg, 2);
    down(stagesX, fieldY);
    move(stagesX, 81);
    EXPECT_EQ(shape().nodePoints[1].x, 10.0f);
    EXPECT_EQ(shape().nodePoints[2].x, 30.0f);
    EXPECT_EQ(shape().nodePoints[3].x, 40.0f);
    EXPECT_EQ(shape().nodePoints[4].x, 50.0f);
}

}  // namespace
