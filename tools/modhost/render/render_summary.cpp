// Peaks per output and the host instance's counts, as render --json prints them.
#include "render_summary.h"

#include <cmath>

#include "json.h"
#include "number_text.h"

RenderSummary::RenderSummary(const HostInstance& host) {
    // The order of outputs_ must match the channel order of the WAV, because the tap pairs them by
    // index alone.
    for (int32_t position : host.audioOutputs()) {
        const PinInfo* pin = host.pins().atPosition(position);
        outputs_.push_back({position, pin != nullptr ? pin->name : std::string()});
    }
}

void RenderSummary::follow(WavWriter& wav) {
    // The tap holds `this`, so the summary must neither move nor be destroyed while blocks are
    // still written.
    wav.addTap([this](const float* interleaved, int64_t frames) {
        const size_t channels = outputs_.size();
        // samples_ runs on across blocks, which makes peakSample a position in the whole render
        // and not in one block.
        for (int64_t i = 0; i < frames; ++i, ++samples_)
            for (size_t c = 0; c < channels; ++c) {
                // With 2 channels, frame 2 of channel 1 is element 2 * 2 + 1 = 5.
                const float value = interleaved[static_cast<size_t>(i) * channels + c];
                Output& output = outputs_[c];
                // NaN and infinities are only counted, so they never become the peak.
                if (!std::isfinite(value)) {
                    // The first finite sample is taken even if it is 0, so a silent output reports
                    // its peak at a real sample. After that only a larger magnitude wins, so the
                    // earliest of equal peaks stays; -1 remains when no finite sample came.
                    ++output.nonFinite;
                } else if (std::fabs(value) > output.peak || output.peakSample < 0) {
                    output.peak = std::fabs(value);
                    output.peakSample = samples_;
                }
            }
    });
}

std::string RenderSummary::json(const RenderOptions& options, const std::string& library,
                                const HostInstance& host) const {
    JsonWriter json;
    json.beginObject();
    json.string("library", library);
    json.string("output", options.output);
    json.integer("rate", options.rate);
    // This is the number of frames the tap saw, not the length asked for.
    json.integer("samples", samples_);
    json.beginArray("outputs");
    for (const Output& output : outputs_) {
        json.key("");
        json.beginObject();
        json.integer("pin", output.position);
        json.string("name", output.name);
        // The peak came from a float, so the cast back loses nothing.
        json.raw("peak", formatFloat(static_cast<float>(output.peak)));
        json.integer("peakSample", output.peakSample);
        json.integer("nonFinite", output.nonFinite);
        json.endObject();
    }
    json.endArray();
    const HostInstance::CallCounts& counts = host.counts();
    json.key("suspended");
    json.beginObject();
    json.integer("times", counts.suspensions);
    json.integer("samples", counts.heldSamples);
    json.integer("first", counts.firstHeld);
    json.endObject();
    json.integer("processCalls", counts.processCalls);
    json.integer("moduleCalls", counts.moduleCalls);
    json.endObject();
    return json.text();
}
