// Node hit boxes, computed as the drawing places the nodes: double precision, corners truncated.
#include "node_picking.h"

#include "whole_numbers.h"

namespace nodepicking {
namespace {

constexpr double halfBox = 6.0;           // pixels either side of the node
constexpr double sustainGapUnits = 30.0;  // the sustain gap, 30% of a zoom-1 panel, in x units

}  // namespace

bool holds(const PixelBox& box, SEPoint point) {
    return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

PixelBox nodeBox(const EnvelopeShape& shape, int32_t node, int32_t w, int32_t h, float zoom,
                 float scrollOffset) {
    const NodePoint& point = shape.nodePoints[node];
    double t = point.x;
    if (node > shape.sustainSeg + 1) t += sustainGapUnits / zoom;
    const double px = t * (w * 0.01 * zoom);
    const double py = point.y * (h * 0.01);
    return {wholenumber::truncate(px - halfBox - scrollOffset), wholenumber::truncate(py - halfBox),
            wholenumber::truncate(px + halfBox - scrollOffset), wholenumber::truncate(py + halfBox)};
}

int32_t pickNode(const EnvelopeShape& shape, int32_t w, int32_t h, float zoom, float scrollOffset,
                 SEPoint point) {
    for (int32_t node = 1; node < shapeNodeCount; ++node)
        if (holds(nodeBox(shape, node, w, h, zoom, scrollOffset), point)) return node;
    return -1;
}

}  // namespace nodepicking
