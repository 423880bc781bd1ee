// Picking and stepping the status line's fields "STAGES", "SUS" and "MOD".
#include "status_fields.h"

#include <algorithm>

namespace statusfield {
namespace {

constexpr int32_t fieldHeight = 30;  // the boxes run from h - 30 to the bottom edge
constexpr int32_t fieldLefts[] = {50, 86, 122};
constexpr int32_t fieldWidth = 25;
constexpr int32_t pixelsPerStep = 4;
constexpr int16_t noneSetting = 8;  // "None" of "Sustain Seg" and "Modulated Seg"
// The status line shows a sustain stage from 7 up as none, and a step from there counts from 0.
constexpr int16_t sustainNoneFrom = 7;
constexpr int64_t stageCount = 8;
constexpr float nodeSpacing = 10.0f;  // 100 ms

}  // namespace

int32_t pickField(int32_t h, SEPoint point) {
    const int64_t top = int64_t{h} - fieldHeight;
    if (point.y < top || point.y >= h) return none;
    for (int32_t field = stages; field <= modulated; ++field) {
        const int32_t left = fieldLefts[field];
        if (point.x >= left && point.x < left + fieldWidth) return field;
    }
    return none;
}

int32_t stepsFromPress(int32_t pressY, int32_t y) {
    return static_cast<int32_t>((int64_t{pressY} - y) / pixelsPerStep);
}

int16_t steppedEndSeg(const EnvelopeShape& shape, int64_t delta) {
    const int64_t n = shape.endSeg + delta;
    const bool aboveSustain = n > shape.sustainSeg || (shape.sustainSeg == noneSetting && n >= 0);
    const bool reachesModulated = n >= shape.modulatedSeg || (shape.modulatedSeg == noneSetting && n >= 0);
    if (aboveSustain && reachesModulated && n < stageCount) return static_cast<int16_t>(n);
    return shape.endSeg;
}

int16_t steppedSustainSeg(const EnvelopeShape& shape, int64_t delta) {
    const int64_t n = shape.sustainSeg < sustainNoneFrom ? shape.sustainSeg + delta : delta;
    if (n < 0) return noneSetting;
    if (n < shape.endSeg) return static_cast<int16_t>(n);
    return shape.sustainSeg;
}

int16_t steppedModulatedSeg(const EnvelopeShape& shape, int64_t delta) {
    const int64_t n = shape.modulatedSeg < noneSetting ? shape.modulatedSeg + delta : delta;
    if (n < 0) return noneSetting;
    if (n < shape.endSeg + 1) return static_cast<int16_t>(n);
    return shape.modulatedSeg;
}

void spaceNodesEnteringUse(EnvelopeShape& shape) {
    // An "End Seg" outside its list is not followed past node 8.
    const int32_t lastNode = std::min(shape.endSeg + 1, shapeNodeCount - 1);
    NodePoint* nodes = shape.nodePoints;
    for (int32_t i = 1; i <= lastNode; ++i)
        if (!(nodes[i].x > nodes[i - 1].x)) nodes[i].x = nodes[i - 1].x + nodeSpacing;
}

}  // namespace statusfield
