// Reading and checking the plot options.
#include "plot_options.h"

#include <string_view>

#include "errors.h"
#include "number_text.h"

namespace {

// Two integers from `low` to `high` on either side of `separator`, or nothing.
std::optional<std::pair<int64_t, int64_t>> integerPair(const std::string& text, char separator, int64_t low,
                                                       int64_t high) {
    // The split is at the first separator, so "0,1,2" leaves "1,2" as the second half.
    const size_t at = text.find(separator);
    if (at == std::string::npos) return std::nullopt;
    const auto first = parseInteger(std::string_view(text).substr(0, at));
    const auto second = parseInteger(std::string_view(text).substr(at + 1));
    // Both ends of the range are allowed. The callers rely on this check when they narrow the
    // numbers to int32_t.
    if (!first || !second || *first < low || *second < low || *first > high || *second > high)
        return std::nullopt;
    return std::pair{*first, *second};
}

}  // namespace

XyPair parseXyOption(const std::string& option, const std::string& value) {
    // Numbers run from 0, so with 32 channels at most the highest is 31. The real channel count is
    // not known here; requireXyChannels compares against it.
    const auto pair = integerPair(value, ',', 0, maxPlotChannels - 1);
    if (!pair)
        throw UsageError(option + ": '" + value + "' is not two channel numbers X,Y (from 0, as in 0,1)");
    if (pair->first == pair->second)
        throw UsageError(option + ": '" + value + "' names the same channel twice");
    return {static_cast<int32_t>(pair->first), static_cast<int32_t>(pair->second)};
}

PlotSize parsePlotSize(const std::string& option, const std::string& value) {
    // The lower bound of 1 matters beyond the message: plotLayout takes a width of 0 as a request
    // for the default size.
    const auto pair = integerPair(value, 'x', 1, maxPlotSide);
    if (!pair)
        throw UsageError(option + ": '" + value + "' is not WxH with 1 to " + std::to_string(maxPlotSide) +
                         " pixels a side");
    return {static_cast<int32_t>(pair->first), static_cast<int32_t>(pair->second)};
}

void requirePngName(const std::string& option, const std::string& path) {
    // A path shorter than four characters must not reach the subtraction, which would wrap round
    // in size_t.
    const std::string ending = lowered(path.size() >= 4 ? path.substr(path.size() - 4) : "");
    if (ending != ".png")
        throw UsageError(option + ": '" + path + "' does not end in .png (plots are PNG pictures)");
}

void requireXyChannels(const XyPair& pair, int32_t channels, const std::string& source) {
    // Only the upper end needs a test, as parseXyOption lets no negative number through. With two
    // channels, 1 passes and 2 is refused.
    for (int32_t channel : {pair.x, pair.y})
        if (channel >= channels)
            throw UsageError("--xy: " + source + " has no channel " + std::to_string(channel) + " (it has " +
                             std::to_string(channels) + ", numbered from 0)");
}
