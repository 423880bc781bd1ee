// EnvelopeShape: the editor's envelope (nine nodes, six segment settings, derived stage values), whose
// 148 bytes are also the image of an envelope file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int shapeStageCount = 8;
constexpr int shapeNodeCount = 9;

// Editor coordinates: x in units of 10 ms since the start, y 0 (level 10, top) to 100 (level 0, bottom).
struct NodePoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct EnvelopeShape {
    // Derived by the last "EnvParams" build: level and increment per stage (0 for a flat stage).
    float stageLevels[shapeStageCount] = {};
    float stageRates[shapeStageCount] = {};
    // Nodes 0 to 8, 10 units apart along the bottom edge.
    NodePoint nodePoints[shapeNodeCount] = {{0, 100},  {10, 100}, {20, 100}, {30, 100}, {40, 100},
                                            {50, 100}, {60, 100}, {70, 100}, {80, 100}};
    // The list values of the segment pins; 8 is none for sustainSeg and modulatedSeg.
    int16_t sustainSeg = 8;
    int16_t endSeg = 7;
    int16_t modulatedSeg = 8;
    int16_t modulationType = 0;
    int16_t invert = 0;
    int16_t ampMod = 0;
};

// The record is a file format: these offsets and its size never change.
static_assert(std::is_standard_layout_v<EnvelopeShape> && std::is_trivially_copyable_v<EnvelopeShape>);
static_assert(sizeof(float) == 4 && sizeof(NodePoint) == 8);
static_assert(offsetof(EnvelopeShape, stageLevels) == 0);
static_assert(offsetof(EnvelopeShape, stageRates) == 32);
static_assert(offsetof(EnvelopeShape, nodePoints) == 64);
static_assert(offsetof(EnvelopeShape, sustainSeg) == 136);
static_assert(offsetof(EnvelopeShape, endSeg) == 138);
static_assert(offsetof(EnvelopeShape, modulatedSeg) == 140);
static_assert(offsetof(EnvelopeShape, modulationType) == 142);
static_assert(offsetof(EnvelopeShape, invert) == 144);
static_assert(offsetof(EnvelopeShape, ampMod) == 146);
static_assert(sizeof(EnvelopeShape) == 148);
