// Zoom and scroll steps of the editor's view, in single precision like the members they update.
#include "view_zoom.h"

#include <algorithm>

namespace viewzoom {
namespace {

constexpr float zoomPerPixel = 0.01f;
constexpr float rightButtonFactor = 10.0f;
constexpr float fitUnits = 80.0f;
constexpr float fitMarginUnits = 30.0f;

}  // namespace

std::optional<float> shiftZoomed(float zoom, int64_t dx) {
    const float z = zoom + static_cast<float>(dx) * zoom * zoomPerPixel;
    if (z > mostZoom || z < leastZoom) return std::nullopt;
    return z;
}

float scrolled(float scrollOffset, int64_t leftwards, bool rightButton) {
    float moved = static_cast<float>(leftwards);
    if (rightButton) moved *= rightButtonFactor;
    const float s = scrollOffset + moved;
    return s < 0.0f ? 0.0f : s;
}

float fitZoom(const EnvelopeShape& shape) {
    // An "End Seg" outside its list is kept to the nine nodes.
    const int32_t lastNode = std::clamp(shape.endSeg + 1, 0, shapeNodeCount - 1);
    return fitUnits / (shape.nodePoints[lastNode].x + fitMarginUnits);
}

}  // namespace viewzoom
