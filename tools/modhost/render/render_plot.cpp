// The plot of a render, channel names and X/Y pair taken from the module's output pins.
#include "render_plot.h"

#include "errors.h"
#include "plot_file.h"
#include "plot_options.h"

RenderPlot::RenderPlot(const std::string& path, std::optional<XyPair> xy, const HostInstance& host,
                       int32_t rate, int64_t frames, const std::string& heading)
    : path_(path), heading_(plotTitle(heading, rate, frames)) {
    std::vector<std::string> names;
    for (int32_t position : host.audioOutputs()) {
        const PinInfo* pin = host.pins().atPosition(position);
        // Channel order follows audioOutputs(); an output whose pin is absent or unnamed at
        // position 3 becomes "output 3".
        names.push_back(pin != nullptr && !pin->name.empty() ? pin->name
                                                             : "output " + std::to_string(position));
    }
    const auto channels = static_cast<int32_t>(names.size());
    if (channels > maxPlotChannels)
        throw UsageError("--plot: the module has " + std::to_string(channels) +
                         " audio outputs; a plot shows at most " + std::to_string(maxPlotChannels));
    // A given pair must fit the channel count; otherwise the names may supply one. Either way this
    // is settled before the layout, which depends on it, and before names is moved from.
    if (xy)
        requireXyChannels(*xy, channels, "the module's output");
    else
        xy = namedXyPair(names);
    layout_ = plotLayout({}, channels, xy.has_value());
    data_ = std::make_unique<PlotData>(std::move(names), rate, frames, layout_.timeWidth, xy);
}

void RenderPlot::follow(WavWriter& wav) {
    // The tap captures this, so the plot must stay at its address for as long as wav delivers
    // blocks.
    wav.addTap([this](const float* interleaved, int64_t frames) { data_->take(interleaved, frames); });
}

void RenderPlot::mark(const std::vector<TimedChange>& changes) {
    for (const TimedChange& change : changes) {
        std::string label;
        if (change.message) {
            // Lowest byte first: id 0x64636261 gives "abcd".
            for (int i = 0; i < 4; ++i) label += static_cast<char>(change.message->id >> (8 * i));
            label = "message " + label;
        } else {
            // Only this branch may read pin, which is null for a message.
            label = change.pin->name + "=" + formatPinValue(change.value);
        }
        // A 41-byte label keeps 37 bytes plus the dots, 40 in all.
        if (label.size() > 40) label = label.substr(0, 37) + "...";
        data_->addMarker(change.sample, label);
    }
}

void RenderPlot::prepare() {
    file_ = writePlot(path_, *data_, layout_, heading_);
}

void RenderPlot::commit() {
    // Requires an earlier prepare(), since file_ is null until then.
    file_->commit();
}
