// render --plot: the plot of the outputs a render writes, gathered as the WAV is written and put in
// place together with it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "audio_file.h"
#include "host_instance.h"
#include "output_file.h"
#include "plot_data.h"
#include "plot_picture.h"
#include "render_plan.h"

class RenderPlot {
public:
    // Checks the plot against the module's outputs (raising UsageError before anything is written) and
    // names each channel after its output pin.
    RenderPlot(const std::string& path, std::optional<XyPair> xy, const HostInstance& host, int32_t rate,
               int64_t frames, const std::string& heading);

    // Every block the WAV takes is drawn as well.
    void follow(WavWriter& wav);
    // The session's events (pin changes and messages) are marked at their samples.
    void mark(const std::vector<TimedChange>& changes);
    // Draws the picture into its temporary file; raises RunError when it cannot.
    void prepare();
    // Puts the picture in place.
    void commit();

private:
    std::string path_;
    std::string heading_;
    PlotLayout layout_;
    std::unique_ptr<PlotData> data_;
    std::unique_ptr<OutputFile> file_;
};
