// Comparing a window's pixels with a PNG painting.
#include "picture_difference.h"

#include <algorithm>

// Compares two pixel buffers by one shared index and words the result for a test message. An
// unreadable PNG and unequal sizes are answered first, so the loop stays inside both buffers and
// the divisions by width never meet zero.
std::string pictureDifference(const std::vector<uint32_t>& window, int width, const Picture& png) {
    if (png.width == 0) return "the PNG could not be read";
    if (window.size() != png.pixels.size() || width != png.width)
        return "sizes differ: window " + std::to_string(window.size()) + " pixels, PNG " +
               std::to_string(png.width) + "x" + std::to_string(png.height);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < window.size(); ++i)
        if (window[i] != png.pixels[i] && differing++ == 0) first = i;
    if (differing == 0) return "";
    // The flat index becomes column and row: index 23 at width 10 is (3, 2).
    return std::to_string(differing) + " pixels differ, first at (" + std::to_string(first % png.width) +
           ", " + std::to_string(first / png.width) + ")";
}

std::vector<uint32_t> topRows(const std::vector<uint32_t>& pixels, int width, int rows) {
    // Asking for more rows than exist gives all the pixels.
    const size_t count = std::min(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(rows));
    return std::vector<uint32_t>(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count));
}
