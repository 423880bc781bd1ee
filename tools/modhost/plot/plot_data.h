// What a plot needs of an audio stream, gathered block by block: per channel the range of every pixel
// column (or every sample when there are fewer samples than columns), and the points of an X/Y pair.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Two channels drawn against each other: `x` across, `y` up.
struct XyPair {
    int32_t x = 0;
    int32_t y = 1;
};

struct PlotColumn {
    float first = 0.0f, last = 0.0f, low = 0.0f, high = 0.0f;
    bool used = false;  // false when no finite sample fell into the column
};

// An event of the session drawn over the strips: a thin line at its sample, labelled.
struct PlotMarker {
    int64_t sample = 0;
    std::string label;  // "Gate=1", "message save"
};

struct PlotChannel {
    std::string name;
    std::vector<float> samples;       // every sample, when the stream is short
    std::vector<PlotColumn> columns;  // one per pixel column, when it is long
    float low = 0.0f, high = 0.0f;    // range of the finite samples
    bool anyFinite = false;
};

class PlotData {
public:
    // `frames` is the length the stream will have and `columns` the width of the time axis in pixels.
    PlotData(std::vector<std::string> channelNames, int32_t sampleRate, int64_t frames, int32_t columns,
             std::optional<XyPair> xy);

    // Takes `frames` interleaved frames of every channel.
    void take(const float* interleaved, int64_t frames);

    int32_t sampleRate() const { return sampleRate_; }
    int64_t frames() const { return frames_; }
    bool perSample() const { return perSample_; }
    const std::vector<PlotChannel>& channels() const { return channels_; }
    const std::optional<XyPair>& xy() const { return xy_; }
    // Marks an event at `sample` (render --plot: every --at); events of one sample share a mark, their
    // labels joined ("Record=1, Record=0").
    void addMarker(int64_t sample, const std::string& label) {
        if (!markers_.empty() && markers_.back().sample == sample)
            markers_.back().label += ", " + label;
        else
            markers_.push_back({sample, label});
    }
    const std::vector<PlotMarker>& markers() const { return markers_; }
    // The X/Y pair's points, every `xyStep`-th frame, in order.
    const std::vector<std::pair<float, float>>& xyPoints() const { return xyPoints_; }

private:
    void addToColumn(PlotChannel& channel, int64_t frame, float value);

    std::vector<PlotChannel> channels_;
    int32_t sampleRate_;
    int64_t frames_;
    int32_t columnCount_;
    bool perSample_;
    std::optional<XyPair> xy_;
    int64_t xyStep_ = 1;
    std::vector<std::pair<float, float>> xyPoints_;
    std::vector<PlotMarker> markers_;
    int64_t taken_ = 0;
};

// The X/Y pair of channels named "X ..." and "Y ..." with the same rest (Miravent's "X Out" and
// "Y Out"), if there is exactly one such pair.
std::optional<XyPair> namedXyPair(const std::vector<std::string>& channelNames);
