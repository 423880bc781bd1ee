// The "nodes" and "EnvParams" texts to the character, and the audio object's reading of every
// "EnvParams" text the editor writes.
#include "node_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "env_params_reader.h"
#include "text_number.h"

namespace {

std::string repeated(const std::string& item, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += item;
    return text;
}

// The sixteen fields of an "EnvParams" text, without their commas.
std::vector<std::string> fields(const std::string& text) {
    std::vector<std::string> found;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        found.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    EXPECT_EQ(start, text.size()) << "the text ends with a comma";
    return found;
}

struct AudioStages {
    float levels[stageCount] = {};
    float increments[stageCount] = {};
    int32_t holdCounts[stageCount] = {};
};

AudioStages readByTheAudioObject(const std::string& text, int32_t staleHold = 0) {
    AudioStages stages;
    for (int32_t& hold : stages.holdCounts) hold = staleHold;
    readEnvParams(text.c_str(), {stages.levels, stages.increments, stages.holdCounts});
    return stages;
}

TEST(NodeText, ConstructorShapeWritesNineItemsAtTheBottom) {
    const EnvelopeShape shape;
    std::string expected;
    for (int k = 0; k < 9; ++k) expected += "(" + std::to_string(k) + ".00000,-0.00000)";
    EXPECT_EQ(nodetext::buildNodes(shape), expected);
}

TEST(NodeText, NodesTextReadsBackToTheSameShape) {
    EnvelopeShape shape;
    const NodePoint nodes[9] = {{0, 100},  {2.5f, 0}, {30, 40}, {45, 40},  {70, 75},
                                {80, 100}, {90, 20},  {95, 60}, {120, 100}};
    std::copy(std::begin(nodes), std::end(nodes), shape.nodePoints);
    EnvelopeShape read;
    ASSERT_TRUE(nodetext::parseNodes(nodetext::buildNodes(shape), read));
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(read.nodePoints[k].x, shape.nodePoints[k].x) << k;
        EXPECT_EQ(read.nodePoints[k].y, shape.nodePoints[k].y) << k;
    }
}

TEST(NodeText, ConstructorShapeIsFlatThroughout) {
    EnvelopeShape shape;
    EXPECT_EQ(nodetext::buildEnvParams(shape, 44100.0f), repeated("0.,4410,", 8));
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(shape.stageLevels[k], 0.0f);
        EXPECT_EQ(shape.stageRates[k], 0.0f);
    }
    // The audio object holds every stage, the first included, for its 4410 samples.
    const AudioStages stages = readByTheAudioObject(repeated("0.,4410,", 8), 77);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(stages.increments[k], 0.0f) << k;
        EXPECT_EQ(stages.holdCounts[k], 4410) << k;
    }
}

TEST(NodeText, RampsAreIncrementsPerSample) {
    EnvelopeShape shape;
    shape.nodePoints[0] = {0, 100};
    shape.nodePoints[1] = {10, 0};
    shape.nodePoints[2] = {30, 100};
    shape.endSeg = 1;
    const std::string text = nodetext::buildEnvParams(shape, 44100.0f);
    EXPECT_EQ(text, "1.,2.267574e-004,0.,-1.133787e-004," + repeated("0.,0,", 6));
    EXPECT_EQ(shape.stageLevels[0], 1.0f);
    EXPECT_EQ(shape.stageRates[0], 10.0f / 44100.0f);
    EXPECT_EQ(shape.stageRates[1], -5.0f / 44100.0f);
    for (int k = 2; k < 8; ++k) EXPECT_EQ(shape.stageRates[k], 0.0f) << "stage above End Seg";
}

TEST(NodeText, SecondFieldFormsOfFlatVerticalAndUnusedStages) {
    EnvelopeShape shape;
    shape.nodePoints[0] = {0, 100};
    shape.nodePoints[1] = {0, 50};      // same time, other level: an increment of 0
    shape.nodePoints[2] = {25.5f, 50};  // flat: 25.5 units at 44.1 kHz, truncated
    shape.nodePoints[3] = {20, 50};     // flat and backwards in time: a negative length
    shape.endSeg = 2;
    EXPECT_EQ(nodetext::buildEnvParams(shape, 44100.0f),
              "0.5,0.,0.5,11245,0.5,-2425," + repeated("0.,0,", 5));
}

TEST(NodeText, SampleRateFromTheOpenMessageCountsTheHolds) {
    EnvelopeShape shape;
    EXPECT_EQ(nodetext::buildEnvParams(shape, 48000.0f), repeated("0.,4800,", 8));
}

// Levels that differ below the text's seven digits read as equal on the audio side, which then takes
// the second field as a hold length: the editor writes that stage as a hold of its own length.
TEST(NodeText, LevelsEqualInTheTextMakeAHold) {
    EnvelopeShape shape;
    shape.nodePoints[1] = {10, 40.0f};
    shape.nodePoints[2] = {30, 40.000004f};  // the next float above 40
    shape.endSeg = 1;
    const std::string text = nodetext::buildEnvParams(shape, 44100.0f);
    EXPECT_EQ(fields(text)[2], "0.6");
    EXPECT_EQ(fields(text)[3], "8820");
    EXPECT_EQ(shape.stageRates[1], 0.0f);
    const AudioStages stages = readByTheAudioObject(text);
    EXPECT_EQ(stages.increments[1], 0.0f);
    EXPECT_EQ(stages.holdCounts[1], 8820);
}

// Every text the editor writes is read by the audio object as meant: each stage in use ramps by the
// written increment towards the written level, or holds for the written length.
TEST(NodeText, AudioObjectReadsEveryTextAsTheEditorMeantIt) {
    std::mt19937 random(20240611);
    const float levels[] = {0.0f, 100.0f, 50.0f, 50.000004f, 33.3f, 12.5f, 99.99999f};
    std::uniform_int_distribution<int> pickLevel(0, 6);
    std::uniform_real_distribution<float> step(0.05f, 40.0f);
    std::uniform_int_distribution<int> pickEnd(0, 7);
    for (int round = 0; round < 500; ++round) {
        EnvelopeShape shape;
        float x = 0.0f;
        for (NodePoint& node : shape.nodePoints) {
            node = {x, levels[pickLevel(random)]};
            x += step(random);
        }
        shape.endSeg = static_cast<int16_t>(pickEnd(random));
        const float rate = round % 2 == 0 ? 44100.0f : 96000.0f;
        const std::string text = nodetext::buildEnvParams(shape, rate);
        const std::vector<std::string> written = fields(text);
        ASSERT_EQ(written.size(), 16u) << text;
        const AudioStages stages = readByTheAudioObject(text, -99);
        for (int k = 0; k <= shape.endSeg; ++k) {
            const std::string& second = written[2 * k + 1];
            SCOPED_TRACE(text + " stage " + std::to_string(k));
            EXPECT_EQ(stages.levels[k], static_cast<float>(textnumber::readDecimal(written[2 * k])));
            const bool hold = second.find_first_of(".e") == std::string::npos;
            if (hold) {
                EXPECT_EQ(stages.increments[k], 0.0f);
                EXPECT_EQ(stages.holdCounts[k], textnumber::readInteger(second));
                EXPECT_EQ(shape.stageRates[k], 0.0f);
            } else {
                EXPECT_NE(stages.increments[k], 0.0f);
                EXPECT_EQ(stages.increments[k], static_cast<float>(textnumber::readDecimal(second)));
                EXPECT_NEAR(stages.increments[k], shape.stageRates[k], 1e-6 * std::abs(shape.stageRates[k]));
            }
        }
    }
}

TEST(NodeText, EmptyTextReadsAsTheDefault) {
    EnvelopeShape shape;
    for (NodePoint& node : shape.nodePoints) node = {-1, -1};
    EXPECT_TRUE(nodetext::parseNodes("", shape));
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(shape.nodePoints[k].x, 10.0f * static_cast<float>(k));
        EXPECT_EQ(shape.nodePoints[k].y, 100.0f);
    }
}

struct ParseCase {
    const char* text;
    bool readToTheEnd;
    std::vector<NodePoint> firstNodes;  // the nodes expected from node 0 on; the rest keep (-1, -1)
};

TEST(NodeText, ReaderTable) {
    const std::string tenItems = repeated("(1,2)", 9) + "(7,7)";
    const ParseCase cases[] = {
        {"(5,2.5)", true, {{50, 75}}},
        {"(5,2.5)(1", false, {{50, 75}}},
        {"(5,2.5) ", false, {{50, 75}}},
        {"( 5 , 2.5 )", true, {{50, 75}}},
        {"(1e1,-5)", true, {{100, 150}}},
        {"(abc,x)", true, {{0, 100}}},
        {"(1)", true, {{10, 100}}},                // no "," : no level text
        {"5,2.5)", true, {{50, 75}}},              // no "(": the time from the start
        {"(5)(1,2)", true, {{50, 80}, {10, 80}}},  // "," after ")": the level runs on to the end
        {")(1,2)", false, {}},                     // ")" first: nothing is read
        {"no brackets", false, {}},
        {"(1,2)(3,4", false, {{10, 80}}},
        {tenItems.c_str(), true, std::vector<NodePoint>(9, NodePoint{10, 80})},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        EnvelopeShape shape;
        for (NodePoint& node : shape.nodePoints) node = {-1, -1};
        EXPECT_EQ(nodetext::parseNodes(c.text, shape), c.readToTheEnd);
        for (size_t k = 0; k < 9; ++k) {
            const NodePoint expected = k < c.firstNodes.size() ? c.firstNodes[k] : NodePoint{-1, -1};
            EXPECT_EQ(shape.nodePoints[k].x, expected.x) << "node " << k;
            EXPECT_EQ(shape.nodePoints[k].y, expected.y) << "node " << k;
        }
    }
}

TEST(NodeText, OverlongTextsAreReadWithoutFault) {
    EnvelopeShape shape;
    const std::string manyItems = repeated("(2,5)", 10000);
    EXPECT_TRUE(nodetext::parseNodes(manyItems, shape));
    EXPECT_EQ(shape.nodePoints[8].x, 20.0f);
    // A number beyond float range is infinity; building the texts from it is still defined.
    const std::string hugeTime = "(" + std::string(400, '9') + ",5)";
    EXPECT_TRUE(nodetext::parseNodes(hugeTime, shape));
    EXPECT_TRUE(std::isinf(shape.nodePoints[0].x));
    const std::string text = nodetext::buildEnvParams(shape, 44100.0f);
    EXPECT_EQ(fields(text).size(), 16u);
    EXPECT_EQ(nodetext::buildNodes(shape).substr(0, 5), "(inf,");
}

}  // namespace
