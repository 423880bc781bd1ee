// The options a plot takes wherever it is made (modhost plot, render --plot): --xy, --size and the
// picture's file name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plot_data.h"
#include "plot_picture.h"

// --xy X,Y: two different channel numbers from 0. Raises UsageError naming `option`.
XyPair parseXyOption(const std::string& option, const std::string& value);
// --size WxH. Raises UsageError naming `option`.
PlotSize parsePlotSize(const std::string& option, const std::string& value);
// A plot is a PNG: the file name must end in .png (any case). Raises UsageError naming `option`.
void requirePngName(const std::string& option, const std::string& path);
// The pair checked against the channel count; raises UsageError when a channel does not exist.
void requireXyChannels(const XyPair& pair, int32_t channels, const std::string& source);
