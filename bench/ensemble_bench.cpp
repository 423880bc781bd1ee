// ns per sample of the ensemble's processEnsemble at 44.1 kHz in 1024-sample blocks: fully on,
// ramping and fully off, in every render form (the per-sample rule, chunked portable, chunked AVX2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "bench_host.h"
#include "ensemble_module.h"
#include "per_sample_report.h"

namespace {

using ensemble::RenderForm;

constexpr int32_t blockSize = 1024;

// The effect in the bench host at 44.1 kHz, activated with both inputs streaming and a chord-like input.
struct EnsembleBenchHost : BenchHost<EnsembleModule> {
    explicit EnsembleBenchHost(RenderForm form) : BenchHost<EnsembleModule>(blockSize) {
        plug->dispatch(plug, SE_EV_RATE_CHANGE, 0, 0, nullptr, 44100.0f);
        plug->dispatch(plug, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
        pinState(0, SE_STATE_STREAMING);
        pinState(1, SE_STATE_STREAMING);
        module().engine.form = form;
        // Three detuned sines.
        for (int32_t i = 0; i < blockSize; ++i) {
            const auto t = static_cast<float>(i);
            buffers[0][static_cast<size_t>(i)] =
                0.3f * (std::sin(0.0627f * t) + std::sin(0.0791f * t) + std::sin(0.0941f * t));
        }
    }
};

// Renders blocks with the On/Off buffers of `patterns` in turn, after `warmUp` blocks of the first.
// The host hands the module another On/Off buffer each block, as a host with its own buffers would.
void measure(benchmark::State& state, RenderForm form, std::vector<std::vector<float>> patterns, int warmUp) {
    if (form == RenderForm::chunkedAvx2 && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    EnsembleBenchHost host(form);
    host.module().switchBuffer = patterns[0].data();
    for (int i = 0; i < warmUp; ++i) host.block();
    size_t next = 0;
    for (auto _ : state) {
        host.module().switchBuffer = patterns[next].data();
        host.block();
        next = next + 1 == patterns.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(host.buffers[2].data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state, blockSize);
}

// On/Off held at 1 after the fade-in has run out: every sample runs the four voices.
void BM_FullyOn(benchmark::State& state, RenderForm form) {
    measure(state, form, {std::vector<float>(blockSize, 1.0f)}, 2);
}

// On/Off switching every 1000 samples: the amount is always ramping, up or down.
void BM_Ramping(benchmark::State& state, RenderForm form) {
    std::vector<std::vector<float>> patterns(1000, std::vector<float>(blockSize));
    int64_t sample = 0;
    for (auto& pattern : patterns)
        for (float& s : pattern) s = (sample++ / 1000) % 2 == 0 ? 1.0f : 0.0f;
    measure(state, form, std::move(patterns), 0);
}

// On/Off at 0 from the start: the input passes through, the line stands still.
void BM_FullyOff(benchmark::State& state, RenderForm form) {
    measure(state, form, {std::vector<float>(blockSize, 0.0f)}, 0);
}

}  // namespace

BENCHMARK_CAPTURE(BM_FullyOn, perSample, RenderForm::perSample);
BENCHMARK_CAPTURE(BM_FullyOn, chunked, RenderForm::chunked);
BENCHMARK_CAPTURE(BM_FullyOn, chunkedAvx2, RenderForm::chunkedAvx2);
BENCHMARK_CAPTURE(BM_Ramping, perSample, RenderForm::perSample);
BENCHMARK_CAPTURE(BM_Ramping, chunked, RenderForm::chunked);
BENCHMARK_CAPTURE(BM_Ramping, chunkedAvx2, RenderForm::chunkedAvx2);
BENCHMARK_CAPTURE(BM_FullyOff, perSample, RenderForm::perSample);
BENCHMARK_CAPTURE(BM_FullyOff, chunked, RenderForm::chunked);
BENCHMARK_CAPTURE(BM_FullyOff, chunkedAvx2, RenderForm::chunkedAvx2);
BENCHMARK_MAIN();
