// Channel arithmetic of the shade colour.
#include "shade_colour.h"

namespace {

uint32_t channel(uint32_t colour, int shift) {
    return (colour >> shift) & 0xFFu;
}

uint32_t channelSum(uint32_t colour) {
    return channel(colour, 0) + channel(colour, 8) + channel(colour, 16);
}

}  // namespace

uint32_t shadeColourFor(uint32_t background, uint32_t line) {
    const bool darken = channelSum(background) > channelSum(line);
    uint32_t shade = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t value = channel(background, shift);
        // Unsigned subtraction would wrap below zero without the comparison; the mask turns 200 +
        // 60 = 260 into 4, so no carry reaches the next channel.
        const uint32_t shaded = darken ? (value > 60 ? value - 60 : 0) : (value + 60) & 0xFFu;
        shade |= shaded << shift;
    }
    return shade;
}
