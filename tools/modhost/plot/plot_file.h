// Writing a finished plot beside the other outputs, under a temporary name until it is complete.
#pragma once

#include <string>

#include "plot_data.h"
#include "plot_picture.h"

// Raises RunError when the picture cannot be made or written.
void writePlot(const std::string& path, const PlotData& data, const PlotLayout& layout,
               const std::string& title);

// "NAME · 44100 Hz · 2.5 s": the heading of a plot of `frames` frames.
std::string plotTitle(const std::string& name, int32_t sampleRate, int64_t frames);
