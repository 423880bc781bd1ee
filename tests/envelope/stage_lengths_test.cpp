// Stages last as long as the shape says, whatever an earlier shape or envelope left in the counters.
#include <gtest/gtest.h>

#include <string>

#include "envelope_fixture.h"
#include "node_text.h"

namespace {

using namespace envelope_test;

// The editor's default shape: every stage flat at 0 for 4410 samples. Reading it leaves 4410 in every
// stage's hold length, which later shapes keep for stages whose second field is an increment.
std::string defaultShape() {
    std::string text;
    for (int k = 0; k < stageCount; ++k) text += "0.,4410,";
    return text;
}

// Plays most of an envelope of the default shape and releases it, leaving its counters for the next text.
void playDefaultShapeFirst(EnvelopeHost& e, int16_t sustain, int16_t end) {
    e.start(defaultShape(), 8, 7);
    e.run(gatePulse(3000, 0, 2990));
    e.setList(sustainSeg, sustain);
    e.setList(endSeg, end);
}

void loadShape(EnvelopeHost& e, const std::string& text) {
    e.host.setText(envParams, text);
    e.host.pinState(envParams, SE_STATE_ONE_OFF);
}

TEST(StageLengths, AFlatReleaseStageLastsItsOwnLengthWhateverCameBefore) {
    // Stage 0 rises to 1, stage 1 falls to 0.5 and sustains; the release stage 2 is flat at 0.5 for
    // 200 samples; stage 3 falls to 0 in two steps.
    const std::string shape = "1.,0.25,0.5,-0.125,0.5,200,0.,-0.25,";
    // Stage 2 is current for the 200 samples from the edge; the sample entering stage 3 still shows 0.5.
    std::vector<float> release(201, 0.5f);
    release.insert(release.end(), {0.25f, 0.0f, 0.0f});
    const struct {
        bool afterDefaultShape;
        size_t releaseAt;
    } cases[] = {{false, 2}, {false, 150}, {false, 3000}, {true, 2}, {true, 150}, {true, 3000}};
    for (const auto& c : cases) {
        for (const bool perSample : {false, true}) {
            EnvelopeHost e;
            e.module().perSampleReference = perSample;
            if (c.afterDefaultShape) {
                playDefaultShapeFirst(e, 1, 3);
                loadShape(e, shape);
            } else {
                e.start(shape, 1, 3);
            }
            const auto out = e.run(gatePulse(c.releaseAt + 300, 0, c.releaseAt));
            EXPECT_EQ(slice(out, c.releaseAt, release.size()), release)
                << "release at " << c.releaseAt << (c.afterDefaultShape ? " after the default shape" : "");
            EXPECT_FALSE(e.module().running);
        }
    }
}

TEST(StageLengths, AVerticalStageIsAJumpWhateverCameBefore) {
    // As the editor writes two nodes at one time: the stage's increment is "0." between two levels.
    const struct {
        const char* shape;
        int16_t sustain, end;
        size_t releaseAt;
        std::vector<float> expected;  // from the rising edge at sample 0
    } cases[] = {
        // Stage 1 jumps from 0.5 to 1 on the sample stage 0 ends, stage 2 falls from there.
        {"0.5,0.25,1.,0.,0.,-0.25,", 8, 2, 100, {0, 0.25f, 1, 1, 0.75f, 0.5f, 0.25f, 0, 0}},
        // Released into stage 1, which jumps from 1 to 0.25 on the edge; stage 2 falls from there.
        {"1.,0.25,0.25,0.,0.,-0.125,", 0, 2, 6, {0, 0.25f, 0.5f, 0.75f, 1, 1, 0.25f, 0.125f, 0, 0}},
        // A vertical first stage: the envelope starts at its level.
        {"0.75,0.,0.,-0.25,", 8, 1, 100, {0.75f, 0.5f, 0.25f, 0, 0}},
    };
    for (const auto& c : cases) {
        for (const bool afterDefaultShape : {false, true}) {
            EnvelopeHost e;
            if (afterDefaultShape) {
                playDefaultShapeFirst(e, c.sustain, c.end);
                loadShape(e, c.shape);
            } else {
                e.start(c.shape, c.sustain, c.end);
            }
            const auto out = e.run(gatePulse(200, 0, c.releaseAt));
            EXPECT_EQ(slice(out, 0, c.expected.size()), c.expected)
                << c.shape << (afterDefaultShape ? " after the default shape" : "");
            EXPECT_FALSE(e.module().running) << c.shape;
        }
    }
}

TEST(StageLengths, AFirstStageRampingDownToZeroIsNoHold) {
    // Node 0 at the top, node 1 100 ms later at the bottom, node 2 100 ms later at the top again.
    EnvelopeShape shape;
    shape.endSeg = 1;
    shape.nodePoints[0] = {0.0f, 0.0f};
    shape.nodePoints[1] = {10.0f, 100.0f};
    shape.nodePoints[2] = {20.0f, 0.0f};
    const std::string text = nodetext::buildEnvParams(shape, 44100.0f);

    // Held at 1 by an earlier envelope (Mod mode), the new one falls from there at once.
    EnvelopeHost e;
    e.host.setValue(ampMod, int16_t{1});
    e.start(text, 8, 1);
    const float fall = e.module().increments[0];
    ASSERT_LT(fall, 0.0f) << text;
    e.module().currentLevel = 1.0f;
    const auto out = e.run(gatePulse(8, 0, 8));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.0f + fall);
    EXPECT_EQ(out[2], 1.0f + fall + fall);
    EXPECT_EQ(e.module().stage, 0);

    // From rest (Amp mode) the first stage is done on the edge and stage 1 rises from the next sample.
    EnvelopeHost rest;
    rest.start(text, 8, 1);
    const auto rising = rest.run(gatePulse(8, 0, 8));
    EXPECT_EQ(rising[0], 0.0f);
    EXPECT_EQ(rising[1], rest.module().increments[1]);
    EXPECT_GT(rising[1], 0.0f);
    EXPECT_EQ(rest.module().stage, 1);
}

}  // namespace
