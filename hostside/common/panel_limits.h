// The largest panel side a GUI object may ask for or a window may take, in pixels, and the largest scale
// a window shows its panel at.
#pragma once

#include <cstdint>

constexpr int32_t maxPanelSide = 16384;
constexpr int32_t maxWindowScale = 8;
