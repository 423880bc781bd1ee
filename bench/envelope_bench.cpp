// ns per sample of the envelope's walker in blocks of 1 to 1024 samples: plain and modulated, with a
// streaming gate and a running envelope.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_host.h"
#include "block_sizes.h"
#include "envelope_module.h"
#include "per_sample_report.h"

namespace {

// The envelope in the bench host, with its shape and stage settings, activated with a streaming gate.
struct EnvelopeBenchHost : BenchHost<Module> {
    EnvelopeBenchHost(int32_t blockSize, const char* shape, int16_t sustain, int16_t end, bool modulated,
                      int16_t modulatedStage = 1)
        : BenchHost<Module>(blockSize) {
        Module& m = module();
        m.sustainSeg = sustain;
        m.endSeg = end;
        m.modulatedSeg = modulated ? modulatedStage : 8;
        m.envParams = shape;
        plug->dispatch(plug, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
        pinState(0, SE_STATE_STREAMING);
        pinState(1, modulated ? SE_STATE_STREAMING : SE_STATE_ONE_OFF);
        pinState(9, SE_STATE_ONE_OFF);
        buffers[1].assign(blockSize, 0.25f);
    }
};

// An endless ramp (the envelope runs through every sample) and a four-stage shape under a gate that
// switches every half second at 44.1 kHz, so edges, stage changes, sustain and release all occur.
constexpr const char* endlessRamp = "1.,1.e-009,";
constexpr const char* fourStages = "1.,0.0005,0.6,-0.0002,0.3,-0.0001,0.3,5000,0.,-0.0001,";

void runEnvelope(benchmark::State& state, const char* shape, bool modulated, int64_t gatePeriod,
                 bool perSample = false, int16_t modulatedStage = 1) {
    const int32_t blockSize = blockSizeOf(state);
    EnvelopeBenchHost host(blockSize, shape, 3, 4, modulated, modulatedStage);
    host.module().perSampleReference = perSample;
    // The module reads the buffer whose address it took at activation: fill that one, and only when
    // the gate changes, so the loop times the routine alone. The gate is worked out only on the first
    // block and on the first block past a period boundary, so no block pays a division.
    std::vector<float>& gate = host.buffers[0];
    int64_t sample = 0;
    int64_t nextBoundary = 0;
    bool on = false;
    const auto next = [&] {
        if (sample == 0 || (gatePeriod != 0 && sample >= nextBoundary)) {
            const bool wanted = gatePeriod == 0 || (sample / gatePeriod) % 2 == 0;
            if (wanted != on || sample == 0) {
                std::fill(gate.begin(), gate.end(), wanted ? 1.0f : 0.0f);
                on = wanted;
            }
            if (gatePeriod != 0) nextBoundary = (sample / gatePeriod + 1) * gatePeriod;
        }
        host.block();
        sample += blockSize;
    };
    // Once, before the timing: the output must move (the envelope runs).
    std::vector<float> seen;
    while (sample < 4096) {
        next();
        seen.insert(seen.end(), host.buffers[2].begin(), host.buffers[2].end());
    }
    if (!outputMoves(state, seen)) return;
    for (auto _ : state) {
        next();
        benchmark::DoNotOptimize(host.buffers[2].data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state, blockSize);
}

void BM_PlainRunning(benchmark::State& state) {
    runEnvelope(state, endlessRamp, false, 0);
}
void BM_ModulatedRunning(benchmark::State& state) {
    runEnvelope(state, endlessRamp, true, 0);
}
// The plain per-sample form the stretch loops are checked against, and a stage under modulation,
// which always takes the per-sample rule.
void BM_PlainRunningPerSample(benchmark::State& state) {
    runEnvelope(state, endlessRamp, false, 0, true);
}
void BM_ModulatedStageActive(benchmark::State& state) {
    runEnvelope(state, endlessRamp, true, 0, false, 0);
}
void BM_PlainGatePattern(benchmark::State& state) {
    runEnvelope(state, fourStages, false, 22528);
}
void BM_ModulatedGatePattern(benchmark::State& state) {
    runEnvelope(state, fourStages, true, 22528);
}

// A finished envelope under a streaming gate of zeros: the walker runs from processIdle every block.
void BM_IdleStreamingGate(benchmark::State& state) {
    const int32_t blockSize = blockSizeOf(state);
    EnvelopeBenchHost host(blockSize, endlessRamp, 3, 4, false);
    host.buffers[0].assign(static_cast<size_t>(blockSize), 0.0f);
    for (int32_t done = 0; done < 4096; done += blockSize) host.block();
    for (auto _ : state) {
        host.block();
        benchmark::DoNotOptimize(host.buffers[2].data());
    }
    reportPerSample(state, blockSize);
}

}  // namespace

BENCHMARK(BM_PlainRunning)->Apply(blockSizes);
BENCHMARK(BM_ModulatedRunning)->Apply(blockSizes);
BENCHMARK(BM_PlainRunningPerSample)->Apply(blockSizes);
BENCHMARK(BM_ModulatedStageActive)->Apply(blockSizes);
BENCHMARK(BM_PlainGatePattern)->Apply(blockSizes);
BENCHMARK(BM_ModulatedGatePattern)->Apply(blockSizes);
BENCHMARK(BM_IdleStreamingGate)->Apply(blockSizes);
BENCHMARK_MAIN();
