// Gathering a stream for its plot without keeping more than the picture can show.
#include "plot_data.h"

#include <cmath>

namespace {

// An X/Y figure of this many points looks the same as one of every sample.
constexpr int64_t maxXyPoints = 200000;

}  // namespace

// Up to two frames per column are kept as samples, longer streams as column ranges: with 800
// columns, 1600 frames are stored singly and 1601 are not.
PlotData::PlotData(std::vector<std::string> channelNames, int32_t sampleRate, int64_t frames, int32_t columns,
                   std::optional<XyPair> xy)
    : sampleRate_(sampleRate),
      frames_(frames),
      columnCount_(columns),
      perSample_(frames <= 2 * static_cast<int64_t>(columns)),
      xy_(xy) {
    for (std::string& name : channelNames) {
        PlotChannel channel;
        channel.name = std::move(name);
        if (perSample_)
            channel.samples.reserve(static_cast<size_t>(frames));
        else
            channel.columns.resize(static_cast<size_t>(columns));
        channels_.push_back(std::move(channel));
    }
    if (xy_) {
        // Division rounding up: 200001 frames give step 2, and 1000000 give 5. The lower bound of
        // 1 keeps `take` from a modulo by zero when `frames` is 0.
        xyStep_ = std::max<int64_t>(1, (frames + maxXyPoints - 1) / maxXyPoints);
        xyPoints_.reserve(static_cast<size_t>(std::min(frames, maxXyPoints) + 1));
    }
}

void PlotData::addToColumn(PlotChannel& channel, int64_t frame, float value) {
    // Scales the frame to a column: of 10000 frames on 1000 columns, frame 9999 lands in column
    // 999. Multiplying first, in 64 bits, keeps the precision.
    const int64_t index =
        std::min<int64_t>(frame * columnCount_ / std::max<int64_t>(frames_, 1), columnCount_ - 1);
    PlotColumn& column = channel.columns[static_cast<size_t>(index)];
    // The first value sets all four fields; starting from 0 would stretch the range of a column
    // that never touches zero.
    if (!column.used) {
        column = {value, value, value, value, true};
        return;
    }
    column.last = value;
    column.low = std::min(column.low, value);
    column.high = std::max(column.high, value);
}

// `taken_` carries the stream position from call to call, so blocks may have any size but must
// arrive in order.
void PlotData::take(const float* interleaved, int64_t frames) {
    const size_t count = channels_.size();
    for (int64_t i = 0; i < frames; ++i, ++taken_) {
        const float* frame = interleaved + static_cast<size_t>(i) * count;
        for (size_t c = 0; c < count; ++c) {
            PlotChannel& channel = channels_[c];
            const float value = frame[c];
            // Non-finite values are stored too, so that an index in `samples` remains the frame
            // number; they are kept out of the ranges below.
            if (perSample_) channel.samples.push_back(value);
            if (!std::isfinite(value)) continue;
            if (!perSample_ && taken_ < frames_) addToColumn(channel, taken_, value);
            channel.low = channel.anyFinite ? std::min(channel.low, value) : value;
            channel.high = channel.anyFinite ? std::max(channel.high, value) : value;
            channel.anyFinite = true;
        }
        if (xy_ && taken_ % xyStep_ == 0) {
            const float x = frame[xy_->x], y = frame[xy_->y];
            if (std::isfinite(x) && std::isfinite(y)) xyPoints_.emplace_back(x, y);
        }
    }
}

// "X Out" is cut to " Out" and looked up as "Y Out". Duplicate names count as separate pairs, so
// two "Y Out" channels also give no result.
std::optional<XyPair> namedXyPair(const std::vector<std::string>& channelNames) {
    std::optional<XyPair> found;
    for (size_t x = 0; x < channelNames.size(); ++x) {
        const std::string& name = channelNames[x];
        if (name.size() < 2 || name[0] != 'X' || name[1] != ' ') continue;
        for (size_t y = 0; y < channelNames.size(); ++y) {
            if (channelNames[y] != "Y" + name.substr(1)) continue;
            if (found) return std::nullopt;  // more than one pair: the user says which with --xy
            found = XyPair{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        }
    }
    return found;
}
