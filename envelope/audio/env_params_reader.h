// Reads the "EnvParams" text into the eight stages' levels, increments and hold lengths.
#pragma once

#include <cstdint>

constexpr int stageCount = 8;

struct StageArrays {
    float* levels;        // stageCount entries
    float* increments;    // stageCount entries; 0 marks a flat stage
    int32_t* holdCounts;  // stageCount entries; length of a flat stage in samples
};

// Sixteen comma-ended fields, level and second value of stage 0 to 7. Stages the text does not reach
// keep their values; a null text reads as empty. The second field of a stage whose level equals the
// previous stage's level is a hold length; so is stage 0's when written in integer form. A stage whose
// increment reads as 0 from digits is a jump: its hold length becomes 0.
void readEnvParams(const char* text, StageArrays stages);
