// The "EnvParams" reader: fields per stage, flat stages, short and malformed texts.
#include "env_params_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Arrays prefilled with values no text writes, so that untouched entries show.
struct Stages {
    float levels[stageCount];
    float increments[stageCount];
    int32_t holdCounts[stageCount];
    Stages() {
        for (int k = 0; k < stageCount; ++k) {
            levels[k] = 90.0f + static_cast<float>(k);
            increments[k] = 9.0f + static_cast<float>(k);
            holdCounts[k] = 900 + k;
        }
    }
    void read(const char* text) { readEnvParams(text, {levels, increments, holdCounts}); }
};

TEST(EnvParamsReader, FourFieldsSetARisingStageAndAFlatOne) {
    Stages s;
    s.read("0.5,0.001,0.5,200,");
    EXPECT_EQ(s.levels[0], 0.5f);
    EXPECT_EQ(s.increments[0], 0.001f);
    EXPECT_EQ(s.holdCounts[0], 900);
    EXPECT_EQ(s.levels[1], 0.5f);
    EXPECT_EQ(s.increments[1], 0.0f);
    EXPECT_EQ(s.holdCounts[1], 200);
    for (int k = 2; k < stageCount; ++k) {
        EXPECT_EQ(s.levels[k], 90.0f + static_cast<float>(k));
        EXPECT_EQ(s.increments[k], 9.0f + static_cast<float>(k));
        EXPECT_EQ(s.holdCounts[k], 900 + k);
    }
}

TEST(EnvParamsReader, AFieldWithoutItsCommaIsNotRead) {
    Stages s;
    s.read("0.5,0.001");
    EXPECT_EQ(s.levels[0], 0.5f);
    EXPECT_EQ(s.increments[0], 9.0f);
    Stages t;
    t.read("0.5");
    EXPECT_EQ(t.levels[0], 90.0f);
}

TEST(EnvParamsReader, AZeroIncrementBetweenTwoLevelsIsAJump) {
    // Two nodes at one time: the editor writes the increment "0."; no earlier hold length survives it.
    for (const char* zero : {"0.", "0", "-0.", "0.e+000", "1.e-050"}) {
        Stages s;
        s.read(("0.5,0.001,0.25," + std::string(zero) + ",").c_str());
        EXPECT_EQ(s.increments[1], 0.0f) << zero;
        EXPECT_EQ(s.holdCounts[1], 0) << zero;
    }
}

TEST(EnvParamsReader, LettersReadAsZeroAndKeepTheHoldLength) {
    Stages s;
    s.read("0.5,0.001,0.25,abc,");
    EXPECT_EQ(s.levels[1], 0.25f);
    EXPECT_EQ(s.increments[1], 0.0f);
    EXPECT_EQ(s.holdCounts[1], 901);
}

TEST(EnvParamsReader, TheEditorsDefaultShapeIsFlatThroughout) {
    std::string text;
    for (int k = 0; k < stageCount; ++k) text += "0.,4410,";
    Stages s;
    s.read(text.c_str());
    for (int k = 0; k < stageCount; ++k) {
        EXPECT_EQ(s.levels[k], 0.0f) << k;
        EXPECT_EQ(s.increments[k], 0.0f) << k;
        EXPECT_EQ(s.holdCounts[k], 4410) << k;  // stage 0 included: its length has no point
    }
}

TEST(EnvParamsReader, StageZerosSecondFieldIsAnIncrementWhenItHasAPointOrExponent) {
    const struct {
        const char* text;
        float increment;
        int32_t hold;
    } cases[] = {
        {"1.,2.267574e-004,", 2.267574e-4f, 900},
        {"1.,0.,", 0.0f, 0},  // a zero increment: a jump, not a length, and no length left over
        {"1.,5E2,", 500.0f, 900},
        {"1.,-25,", 0.0f, -25},  // integer form: a flat first stage
        {"1., 300 ,", 0.0f, 300},
        {"1.,,", 0.0f, 900},  // no digits at all: the decimal reading, 0
    };
    for (const auto& c : cases) {
        Stages s;
        s.read(c.text);
        EXPECT_EQ(s.levels[0], 1.0f) << c.text;
        EXPECT_EQ(s.increments[0], c.increment) << c.text;
        EXPECT_EQ(s.holdCounts[0], c.hold) << c.text;
    }
}

TEST(EnvParamsReader, LevelsTooCloseForTheTextReadTheIncrementAsALength) {
    // 0.1234567 and 0.12345671 are one float apart in the writer but one text in the reader.
    Stages s;
    s.read("0.1234567,0.001,0.1234567,2.267574e-004,");
    EXPECT_EQ(s.increments[1], 0.0f);
    EXPECT_EQ(s.holdCounts[1], 2);
}

TEST(EnvParamsReader, NullAndEmptyTextsChangeNothing) {
    for (const char* text : {static_cast<const char*>(nullptr), "", "no commas at all"}) {
        Stages s;
        s.read(text);
        EXPECT_EQ(s.levels[0], 90.0f);
        EXPECT_EQ(s.increments[0], 9.0f);
        EXPECT_EQ(s.holdCounts[0], 900);
    }
}

TEST(EnvParamsReader, FieldsAfterTheSixteenthAreIgnored) {
    std::string text;
    for (int k = 0; k < stageCount; ++k) text += std::to_string(k) + ".,0.5,";
    text += "77.,77.,";
    Stages s;
    s.read(text.c_str());
    for (int k = 0; k < stageCount; ++k) {
        EXPECT_EQ(s.levels[k], static_cast<float>(k));
        EXPECT_EQ(s.increments[k], 0.5f);
    }
}

TEST(EnvParamsReader, FieldsBeyondFloatRangeSaturateAtTheLargestFloat) {
    Stages s;
    s.read("1e39,-1e300,-1e39,1e39,");
    constexpr float largest = std::numeric_limits<float>::max();
    EXPECT_EQ(s.levels[0], largest);
    EXPECT_EQ(s.increments[0], -largest);
    EXPECT_EQ(s.levels[1], -largest);
    EXPECT_EQ(s.increments[1], largest);
}

}  // namespace
