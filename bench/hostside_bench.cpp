// ns per sample of the host side's audio host as modhost render drives a deliverable: Sorbelin loaded
// from its shared library, its input streaming and On/Off held on, in blocks of 1 to 1024 samples, with
// every output watched (marker fill, unwritten and announced samples) and the trace off. The routine
// alone is ensemble_bench's BM_FullyOn; the difference is what the host side adds per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "block_sizes.h"
#include "host_instance.h"
#include "library.h"
#include "per_sample_report.h"
#include "pin_values.h"

namespace {

void BM_HostSideSorbelinOn(benchmark::State& state) {
    const int32_t block = blockSizeOf(state);
    Library library(SORBELIN_PATH);
    Trace trace;  // off, as in a render without --trace
    HostInstance host(library, trace);
    host.setRate(44100.0f);
    host.setBlockSize(block);
    host.activate();
    const PinInfo& input = host.pins().resolve("Input", "bench");
    const PinInfo& onOff = host.pins().resolve("On/Off", "bench");
    host.setValue(onOff, *parsePinValue(onOff, "1").value);
    host.sendPinState(onOff, SE_STATE_ONE_OFF);
    host.sendPinState(input, SE_STATE_STREAMING);
    // Three detuned sines, the next stretch of them each block (a whole number of blocks of every size).
    std::vector<float> chord(65536);
    for (size_t i = 0; i < chord.size(); ++i) {
        const auto t = static_cast<float>(i);
        chord[i] = 0.3f * (std::sin(0.0627f * t) + std::sin(0.0791f * t) + std::sin(0.0941f * t));
    }
    float* in = host.buffer(input.position);
    const float* out = host.buffer(host.audioOutputs().front());
    std::vector<float> seen(64);  // the last sample of recent blocks, to check that the output moves
    size_t at = 0;
    size_t calls = 0;
    const auto step = [&] {
        std::copy_n(chord.begin() + static_cast<std::ptrdiff_t>(at), block, in);
        at = (at + static_cast<size_t>(block)) % chord.size();
        host.process(0, block);
        seen[calls++ % seen.size()] = out[block - 1];
    };
    // Past the silent start of the delay line, so that even a run of one iteration sees the output move.
    for (size_t i = 0; i < seen.size(); ++i) step();
    for (auto _ : state) step();
    if (!outputMoves(state, seen)) return;
    reportPerSample(state, block);
}

}  // namespace

BENCHMARK(BM_HostSideSorbelinOn)->Apply(blockSizes);
BENCHMARK_MAIN();
