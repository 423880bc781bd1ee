// render --plot in the Windows build, which has no cairo: refused before anything is written.
#include "errors.h"
#include "render_plot.h"

RenderPlot::RenderPlot(const std::string&, std::optional<XyPair>, const HostInstance&, int32_t, int64_t,
                       const std::string&) {
    throw UsageError("--plot: the Windows build draws no plots (they need cairo)");
}

void RenderPlot::follow(WavWriter&) {}
void RenderPlot::mark(const std::vector<TimedChange>&) {}
void RenderPlot::prepare() {}
void RenderPlot::commit() {}
