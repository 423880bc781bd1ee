// The node drag's arithmetic, in single precision like the node record, and its limits in their order.
#include "node_dragging.h"

namespace nodedrag {
namespace {

constexpr float unitsAcrossPanel = 100.0f;
constexpr float fineFactor = 0.1f;
constexpr float lowestY = 0.0f;     // level 10, the top edge
constexpr float highestY = 100.0f;  // level 0, the bottom edge
constexpr float leastTime = 0.05f;  // 0.5 ms, also the least distance to the node before

}  // namespace

PanelScale rescaled(PanelScale scale, int32_t w, int32_t h) {
    if (w != scale.seenWidth) {
        scale.seenWidth = w;
        scale.xUnitsPerPixel = unitsAcrossPanel / static_cast<float>(w);
    }
    if (h != scale.seenHeight) {
        scale.seenHeight = h;
        scale.yUnitsPerPixel = unitsAcrossPanel / static_cast<float>(h);
    }
    return scale;
}

NodePoint movement(const PanelScale& scale, float zoom, int64_t dx, int64_t dy, bool fine) {
    float dT = static_cast<float>(dx) * scale.xUnitsPerPixel * (1.0f / zoom);
    float dY = static_cast<float>(dy) * scale.yUnitsPerPixel;
    if (fine) {
        dT *= fineFactor;
        dY *= fineFactor;
    }
    return {dT, dY};
}

NodePoint movedNode(const EnvelopeShape& shape, int32_t node, NodePoint by, const PanelScale& scale,
                    float zoom, float scrollOffset) {
    const NodePoint* nodes = shape.nodePoints;
    // The tests are written "not above" and "not below" so that a value that is not a number takes the
    // limit.
    float y = nodes[node].y + by.y;
    if (!(y > lowestY))
        y = lowestY;
    else if (!(y < highestY))
        y = highestY;

    float t = nodes[node].x + by.x;
    if (!(t > leastTime)) t = leastTime;
    // The time at the right edge when there is no scroll; the scroll, in pixels, is added as it is.
    const float rightLimit =
        (static_cast<float>(scale.seenWidth) * scale.xUnitsPerPixel + scrollOffset) / zoom;
    if (!(t < rightLimit)) t = rightLimit;
    if (node > 0 && !(t > nodes[node - 1].x + leastTime)) t = nodes[node - 1].x + leastTime;
    const bool lastInUse = node == shape.endSeg + 1;
    if (!lastInUse && node < shapeNodeCount - 1 && !(t < nodes[node + 1].x)) t = nodes[node + 1].x;
    return {t, y};
}

}  // namespace nodedrag
