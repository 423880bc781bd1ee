// Which node a press on the editor's panel picks: a 12-pixel box around each node where it is drawn.
#pragma once

#include <cstdint>

#include "envelope_shape.h"
#include "se_gui_base.h"

namespace nodepicking {

// A box of panel pixels: its left and top edges belong to it, its right and bottom edges do not.
struct PixelBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

bool holds(const PixelBox& box, SEPoint point);

// The box of node i on a panel w by h at the given zoom and scroll: 6 pixels either side of where the
// node lies, nodes after the sustain node a sustain gap (30 / zoom units) further right.
PixelBox nodeBox(const EnvelopeShape& shape, int32_t node, int32_t w, int32_t h, float zoom,
                 float scrollOffset);

// The first of nodes 1 to 8 whose box holds the point (node 0 never moves), or -1. Nodes beyond the
// last in use are picked too, although they are not drawn.
int32_t pickNode(const EnvelopeShape& shape, int32_t w, int32_t h, float zoom, float scrollOffset,
                 SEPoint point);

}  // namespace nodepicking
