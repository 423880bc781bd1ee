// A plot as a PNG picture: each channel over time in a strip of its own, with a time axis in seconds
// and a value axis, and beside them the X/Y figure of a pair of channels.
#pragma once

#include <cstdint>
#include <string>

#include "plot_data.h"

struct PlotSize {
    int32_t width = 0;  // 0: the default for the channel count
    int32_t height = 0;
};

// Where the parts of a plot go; the time axis width is what PlotData needs before the stream starts.
struct PlotLayout {
    int32_t width = 0, height = 0;
    int32_t timeLeft = 0, timeWidth = 0;
    int32_t stripsTop = 0, stripHeight = 0, stripGap = 0;
    int32_t xyLeft = 0, xySide = 0;  // xySide 0: no X/Y figure
};

constexpr int32_t maxPlotChannels = 32;
constexpr int32_t maxPlotSide = 8192;

// Raises UsageError when a given size is too small for the channels (the message says what fits).
PlotLayout plotLayout(PlotSize size, int32_t channels, bool withXy);

// The picture of `data` as PNG bytes, headed by `title`. Raises RunError when cairo fails.
std::string plotPng(const PlotData& data, const PlotLayout& layout, const std::string& title);
