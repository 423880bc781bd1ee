// The largest panel side a GUI object may ask for or a window may take, in pixels.
#pragma once

#include <cstdint>

constexpr int32_t maxPanelSide = 16384;
