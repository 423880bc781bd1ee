// Writing a finished plot beside the other outputs, under a temporary name until it is complete.
#pragma once

#include <memory>
#include <string>

#include "output_file.h"
#include "plot_data.h"
#include "plot_picture.h"

// Draws the picture into the temporary file of `path`; the caller puts it in place with commit(), so
// that it goes together with the other outputs of a run. Raises RunError when the picture cannot be
// made or written.
[[nodiscard]] std::unique_ptr<OutputFile> writePlot(const std::string& path, const PlotData& data,
                                                    const PlotLayout& layout, const std::string& title);

// "NAME · 44100 Hz · 2.5 s": the heading of a plot of `frames` frames.
std::string plotTitle(const std::string& name, int32_t sampleRate, int64_t frames);
