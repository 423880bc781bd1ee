// The status line's three fields as the mouse edits them: where they are picked and how a vertical drag
// steps "End Seg", "Sustain Seg" and "Modulated Seg" within the limits each puts on the others.
#pragma once

#include <cstdint>

#include "envelope_shape.h"
#include "se_gui_base.h"

namespace statusfield {

constexpr int32_t none = -1;
constexpr int32_t stages = 0;     // "STAGES": endSeg, pin "End Seg"
constexpr int32_t sustain = 1;    // "SUS": sustainSeg, pin "Sustain Seg"
constexpr int32_t modulated = 2;  // "MOD": modulatedSeg, pin "Modulated Seg"

// The field whose box holds the point on a panel h pixels high (the 30 pixels above the bottom), or none.
int32_t pickField(int32_t h, SEPoint point);

// Whole steps of a field drag from the press to y: one per 4 pixels, upwards positive, toward zero.
int32_t stepsFromPress(int32_t pressY, int32_t y);

// The setting after `delta` more steps, or the current one when the step is refused.
// "End Seg" stays above the sustain stage and at or above the modulated stage (unless either is none)
// and within 0 to 7.
int16_t steppedEndSeg(const EnvelopeShape& shape, int64_t delta);
// Below 0 is none (8); a stage at or past "End Seg" is refused. From none (7 and up) the steps count
// from 0, so one step up from none is 1.
int16_t steppedSustainSeg(const EnvelopeShape& shape, int64_t delta);
// Below 0 is none (8); a stage past "End Seg" is refused. From none (8 and up) the steps count from 0.
int16_t steppedModulatedSeg(const EnvelopeShape& shape, int64_t delta);

// After "End Seg" was raised: every node from 1 to the last in use that does not lie right of the node
// before it is put 10 units (100 ms) after it, going up from node 1.
void spaceNodesEnteringUse(EnvelopeShape& shape);

}  // namespace statusfield
