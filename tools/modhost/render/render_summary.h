// render --json: what a render did, printed as one JSON object when it is complete.
#pragma once

#include <string>
#include <vector>

#include "audio_file.h"
#include "host_instance.h"
#include "render_options.h"

class RenderSummary {
public:
    explicit RenderSummary(const HostInstance& host);
    // The peaks are taken from every block the WAV takes.
    void follow(WavWriter& wav);
    // {"library", "output", "rate", "samples", "outputs": [{"pin", "name", "peak", "peakSample",
    //  "nonFinite"}], "suspended": {"times", "samples", "first"}, "processCalls", "moduleCalls"}
    std::string json(const RenderOptions& options, const std::string& library,
                     const HostInstance& host) const;

private:
    struct Output {
        int32_t position;
        std::string name;
        double peak = 0.0;  // the largest magnitude of a finite sample
        int64_t peakSample = -1;
        int64_t nonFinite = 0;
    };
    std::vector<Output> outputs_;
    int64_t samples_ = 0;
};
