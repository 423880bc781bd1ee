// modhost render: validates everything first, then drives the audio object and writes the WAV and trace.
#include <iostream>
#include <optional>

#include "audio_file.h"
#include "audio_format.h"
#include "commands.h"
#include "errors.h"
#include "folder_checks.h"
#include "host_instance.h"
#include "library.h"
#include "output_file.h"
#include "render_loop.h"
#include "render_options.h"
#include "render_plan.h"
#include "render_plot.h"
#include "render_summary.h"
#include "trace.h"

namespace {

// The description's name may be null, and a std::string must not be built from a null pointer, so
// the plot title then says "module".
std::string moduleName(const Library& library) {
    const char* name = library.describe().name;
    return name != nullptr ? name : "module";
}

}  // namespace

// Returns 0 or throws: bad arguments and failed runs leave as exceptions. Folder checks, library
// loading and planning all come before the output files are opened.
int runRenderCommand(const std::vector<std::string>& arguments) {
    RenderOptions options = parseRenderOptions(arguments);
    const bool toStandardOutput = options.output == "-";
    if (!toStandardOutput) refuseFolder(options.output, "the output");
    if (!options.tracePath.empty()) refuseFolder(options.tracePath, "the trace file");
    if (!options.filesFolder.empty()) requireFolder(options.filesFolder, "--files");
    if (!options.plotPath.empty()) refuseFolder(options.plotPath, "the plot");
    const AudioFormat format = options.format;
    // Without --rate the render runs at the rate of its first input, so that nothing changes speed.
    if (!options.rateGiven && !options.inputs.empty())
        setRenderRate(
            options,
            InputStream(options.inputs.front().file, options.inputs.front().channel, 1).sampleRate());

    const Library library(options.library);
    library.describe();  // a library that does not describe itself is no deliverable
    Trace trace;
    if (!options.tracePath.empty()) trace.enable();
    // The host is built on the library and the trace, so both are declared before it; locals are
    // destroyed in reverse order, and the host goes first.
    HostInstance host(library, trace);
    EditorLists lists(library);
    RenderPlan plan = planRender(options, host.pins(), lists);
    for (const std::string& note : plan.notes) std::cerr << "modhost: note: " << note << '\n';
    std::optional<RenderPlot> plot;
    if (!options.plotPath.empty())
        plot.emplace(options.plotPath, options.plotXy, host, options.rate, plan.length,
                     (toStandardOutput ? std::string("standard output") : options.output) + "  \u00b7  " +
                         moduleName(library));

    // Everything is checked: from here on a failure is a run failure, and nothing half-written stays.
    std::optional<OutputFile> wavFile;
    if (toStandardOutput)
        wavFile.emplace(OutputFile::StandardOutput{});
    else
        wavFile.emplace(options.output);
    std::optional<OutputFile> traceFile;
    if (!options.tracePath.empty()) {
        traceFile.emplace(options.tracePath);
        trace.attach(&*traceFile);
    }
    // The channel count must equal the number of audio outputs, because runRenderLoop interleaves
    // exactly that many samples per frame.
    WavWriter wav(*wavFile, static_cast<int32_t>(host.audioOutputs().size()), options.rate,
                  format.sndfileFormat);
    // The plot and the summary attach to the WAV writer before the loop writes its first block.
    if (plot) {
        plot->follow(wav);
        plot->mark(plan.changes);
    }
    RenderSummary summary(host);
    if (options.json) summary.follow(wav);

    // Start values, rate, block size, tempo and files folder are all set before activate();
    // runRenderLoop expects an activated host and sends the matching pin-state events itself.
    for (const StartValue& start : plan.startValues) host.setValue(*start.pin, start.value);
    host.setRate(static_cast<float>(options.rate));
    host.setBlockSize(options.blockSize);
    host.setTempo(options.tempo);
    host.setFilesFolder(options.filesFolder);
    host.activate();
    runRenderLoop(host, plan, options.blockSize, wav);
    host.dispose();

    wav.finish();
    trace.flush();
    // The plot is prepared before the first commit, so an exception here leaves the WAV and the
    // trace uncommitted as well.
    if (plot) plot->prepare();
    wavFile->commit();
    if (traceFile) traceFile->commit();
    if (plot) plot->commit();
    // The JSON has standard output to itself, since parseRenderOptions refuses --json together
    // with "-o -".
    if (options.json) std::cout << summary.json(options, library.path(), host) << '\n';
    return 0;
}
