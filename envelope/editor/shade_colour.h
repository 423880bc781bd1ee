// The colour of the editor's dotted end line, derived from the background and line colours.
#pragma once

#include <cstdint>

// Colours are Windows COLORREFs: red in bits 0 to 7, green 8 to 15, blue 16 to 23.
// When the background's channels add up to more than the line's, each background channel is lowered by
// 60 (not below 0); otherwise each is raised by 60 modulo 256, so a channel above 195 wraps to a small value.
uint32_t shadeColourFor(uint32_t background, uint32_t line);
