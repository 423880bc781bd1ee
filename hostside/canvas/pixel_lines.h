// The pixels of a one-pixel line as the Windows drawing calls set them: from the start point up to, but
// not including, the end point, each pixel the nearest to the exact line. Where two are equally near,
// GDI's choice depends on the line's direction: toward the end point for lines going more down than
// left, more left than up, more up than left, or more right than up (octants 3, 5, 6 and 8 below), toward
// the start point otherwise.
#pragma once

#include <algorithm>
#include <cstdint>

namespace pixellines {

__extension__ typedef __int128 Wide;  // 2 * steps * rise needs more than 64 bits for 32-bit coordinates

// Calls visit(x, y, step) for the pixels of the line from (x0, y0) to (x1, y1) that lie in [0, width) x
// [0, height), in drawing order; step counts pixels from the start (for the pen's dash pattern). Only the
// steps inside the surface are walked, so lines reaching far outside cost no more than visible ones.
template <class Visit>
void walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height, Visit visit) {
    const int64_t dx = int64_t{x1} - x0;
    const int64_t dy = int64_t{y1} - y0;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    const int64_t steps = std::max(adx, ady);
    if (steps == 0 || width <= 0 || height <= 0) return;
    const bool xMajor = adx >= ady;
    const int64_t majorStart = xMajor ? x0 : y0;
    const int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorStart = xMajor ? y0 : x0;
    const int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t minorRun = xMajor ? ady : adx;
    const int64_t majorLimit = xMajor ? width : height;
    // Steps whose major coordinate lies inside the surface: majorStart + sign * i in [0, majorLimit).
    int64_t first = 0;
    int64_t last = steps - 1;
    if (majorSign > 0) {
        first = std::max<int64_t>(first, -majorStart);
        last = std::min<int64_t>(last, majorLimit - 1 - majorStart);
    } else {
        first = std::max<int64_t>(first, majorStart - (majorLimit - 1));
        last = std::min<int64_t>(last, majorStart);
    }
    // GDI's octants, numbered from right-and-down (screen y grows downward) round to right-and-up; in
    // octants 3, 5, 6 and 8 a halfway pixel goes toward the end.
    int octant = 0;
    if (dy > 0)
        octant = dx > 0 ? (dx > dy ? 1 : 2) : (-dx > dy ? 4 : 3);
    else
        octant = dx < 0 ? (-dx > -dy ? 5 : 6) : (dx > -dy ? 8 : 7);
    const int64_t halfwayDown = (octant == 3 || octant == 5 || octant == 6 || octant == 8) ? 0 : 1;
    for (int64_t i = first; i <= last; ++i) {
        const auto offset =
            static_cast<int64_t>((Wide{2} * i * minorRun + steps - halfwayDown) / (Wide{2} * steps));
        const int64_t major = majorStart + majorSign * i;
        const int64_t minor = minorStart + minorSign * offset;
        const int64_t x = xMajor ? major : minor;
        const int64_t y = xMajor ? minor : major;
        if (x >= 0 && x < width && y >= 0 && y < height)
            visit(static_cast<int32_t>(x), static_cast<int32_t>(y), i);
    }
}

}  // namespace pixellines
