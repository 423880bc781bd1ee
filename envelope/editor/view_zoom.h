// The editor's horizontal view under the mouse: Shift-drag zoom, scroll, and the fit of a double release.
#pragma once

#include <cstdint>
#include <optional>

#include "envelope_shape.h"

namespace viewzoom {

constexpr float leastZoom = 0.01f;
constexpr float mostZoom = 100.0f;

// The zoom after a Shift drag of dx pixels (rightwards positive): 1% of the zoom per pixel, not centred
// on any point. Empty when the result would leave 0.01 to 100; the caller then keeps zoom and mouse.
std::optional<float> shiftZoomed(float zoom, int64_t dx);

// The scroll offset after the mouse moved `leftwards` pixels to the left: the picture follows the mouse,
// ten times as far with the right button held too. It never goes below 0 and has no upper bound.
float scrolled(float scrollOffset, int64_t leftwards, bool rightButton);

// The zoom that fits the envelope: 80 / (x of the last node in use + 30).
float fitZoom(const EnvelopeShape& shape);

}  // namespace viewzoom
