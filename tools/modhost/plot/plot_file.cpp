// The plot's PNG through an OutputFile.
#include "plot_file.h"

#include <cstdio>

// Both functions serve the plot's output step. The PNG is drawn completely in memory before the
// OutputFile is opened, so a failed drawing leaves no temporary file behind. The bytes are written
// but not committed: the returned object owns the file, and the caller decides when it takes its
// final name.
std::unique_ptr<OutputFile> writePlot(const std::string& path, const PlotData& data, const PlotLayout& layout,
                                      const std::string& title) {
    const std::string png = plotPng(data, layout, title);
    auto file = std::make_unique<OutputFile>(path);
    file->write(png.data(), png.size());
    return file;
}

std::string plotTitle(const std::string& name, int32_t sampleRate, int64_t frames) {
    // Only the last part of a path is shown; a name without '/' is used whole.
    const size_t slash = name.rfind('/');
    char length[64];
    const double seconds = static_cast<double>(frames) / sampleRate;
    // Under 10 ms the length is counted in samples: at 44100 Hz, 440 frames read "440 samples" and
    // 110250 frames "2.5 s".
    if (frames < 2 * static_cast<int64_t>(sampleRate) / 1000 || seconds < 0.01)
        std::snprintf(length, sizeof length, "%lld sample%s", static_cast<long long>(frames),
                      frames == 1 ? "" : "s");
    else
        std::snprintf(length, sizeof length, "%.3g s", seconds);
    return (slash == std::string::npos ? name : name.substr(slash + 1)) + "  \u00b7  " +
           std::to_string(sampleRate) + " Hz  \u00b7  " + length;
}
