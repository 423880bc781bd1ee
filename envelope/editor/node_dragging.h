// Where a dragged node goes: the mouse's movement in node units, and the limits that hold the node on
// the panel, after its predecessor and not past its successor.
#pragma once

#include <cstdint>

#include "envelope_shape.h"

namespace nodedrag {

// Node units per pixel of the panel and of the last drag: 100 units span the panel at zoom 1.
struct PanelScale {
    int32_t seenWidth = 100;
    int32_t seenHeight = 100;
    float xUnitsPerPixel = 1.0f;
    float yUnitsPerPixel = 1.0f;
};

// The scale for a panel w by h: a side that changed is stored with its units per pixel (100 / side).
PanelScale rescaled(PanelScale scale, int32_t w, int32_t h);

// The mouse's movement (dx, dy pixels) in node units at the zoom; a tenth of it with Ctrl.
NodePoint movement(const PanelScale& scale, float zoom, int64_t dx, int64_t dy, bool fine);

// Node `node` (0 to 8) moved by `by`, with the limits applied in order, each overriding those before:
// level 0 to 100; time at least 0.05 and at most the limit at the right edge; at least 0.05 after the
// node before; not past the node after, unless this is the last node in use or node 8.
NodePoint movedNode(const EnvelopeShape& shape, int32_t node, NodePoint by, const PanelScale& scale,
                    float zoom, float scrollOffset);

}  // namespace nodedrag
