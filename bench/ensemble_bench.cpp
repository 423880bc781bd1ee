// ns per sample of the ensemble's processEnsemble at 44.1 kHz in blocks of 1 to 1024 samples: fully
// on, ramping and fully off, in every render form (the per-sample rule, chunked scalar, on 128-bit vectors
// and with AVX2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_host.h"
#include "block_sizes.h"
#include "ensemble_module.h"
#include "per_sample_report.h"

namespace {

using ensemble::RenderForm;

// Samples of input the host streams through, a whole number of blocks of every size.
constexpr int32_t inputSamples = 65536;

struct Case {
    RenderForm form;
    bool unmaskedHost = false;
    float rate = 44100.0f;
    bool formChosenAtActivation = false;  // `form` ignored: the one activation picks for this processor
};

// Three detuned sines.
std::vector<float> chord() {
    std::vector<float> in(inputSamples);
    for (int32_t i = 0; i < inputSamples; ++i) {
        const auto t = static_cast<float>(i);
        in[static_cast<size_t>(i)] =
            0.3f * (std::sin(0.0627f * t) + std::sin(0.0791f * t) + std::sin(0.0941f * t));
    }
    return in;
}

// Renders blocks of the host's chord with On/Off from `onOff` (read on from where the last block
// stopped, round again at its end) after `warmUp` samples. The host hands the module the next stretch
// of its buffers each block, as a host with its own buffers does.
void measure(benchmark::State& state, Case c, const std::vector<float>& onOff, int32_t warmUp) {
    if (!c.formChosenAtActivation && c.form == RenderForm::chunkedAvx2 && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const int32_t block = blockSizeOf(state);
    if (onOff.size() % static_cast<size_t>(block) != 0 || inputSamples % block != 0) {
        state.SkipWithError("the host's buffers are not a whole number of blocks");
        return;
    }
    BenchHost<EnsembleModule> host(block);
    host.plug->dispatch(host.plug, SE_EV_RATE_CHANGE, 0, 0, nullptr, c.rate);
    host.plug->dispatch(host.plug, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
    host.pinState(0, SE_STATE_STREAMING);
    host.pinState(1, SE_STATE_STREAMING);
    EnsembleModule& m = host.module();
    if (!c.formChosenAtActivation) m.engine.form = c.form;
    const std::vector<float> input = chord();
    std::vector<float> output(static_cast<size_t>(inputSamples));
    // Where the next block starts in the input and in On/Off; both lengths are whole numbers of blocks
    // of every size, so the host steps on without a division per block.
    int64_t at = 0;
    size_t in = 0;
    size_t onOffAt = 0;
    const auto next = [&] {
        m.inputBuffer = const_cast<float*>(input.data()) + in;
        m.outputBuffer = output.data() + in;
        m.switchBuffer = const_cast<float*>(onOff.data()) + onOffAt;
        host.block();
        at += block;
        in += static_cast<size_t>(block);
        if (in == input.size()) in = 0;
        onOffAt += static_cast<size_t>(block);
        if (onOffAt == onOff.size()) onOffAt = 0;
    };
    while (at < warmUp) next();
    const int64_t checked = at;
    while (at - checked < 4096) next();
    if (!outputMoves(state, output)) return;
    const UnmaskedHost unmasked(c.unmaskedHost);
    for (auto _ : state) {
        next();
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state, block);
}

// On/Off held at 1 after the fade-in has run out: every sample runs the four voices.
void BM_FullyOn(benchmark::State& state, Case c) {
    measure(state, c, std::vector<float>(1024, 1.0f), 2048);
}

// On/Off switching every 1000 samples: the amount is always ramping, up or down.
void BM_Ramping(benchmark::State& state, Case c) {
    std::vector<float> onOff(1024000);
    for (size_t i = 0; i < onOff.size(); ++i) onOff[i] = (i / 1000) % 2 == 0 ? 1.0f : 0.0f;
    measure(state, c, onOff, 0);
}

// On/Off at 0 from the start: the input passes through, the line stands still.
void BM_FullyOff(benchmark::State& state, Case c) {
    measure(state, c, std::vector<float>(1024, 0.0f), 0);
}

}  // namespace

BENCHMARK_CAPTURE(BM_FullyOn, perSample, {RenderForm::perSample})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOn, chunked, {RenderForm::chunked})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOn, chunkedVector128, {RenderForm::chunkedVector128})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOn, chunkedAvx2, {RenderForm::chunkedAvx2})->Apply(blockSizes);
// The kit's masking where it has work to do: a host that unmasked invalid operations.
BENCHMARK_CAPTURE(BM_FullyOn, chunkedAvx2UnmaskedHost, {RenderForm::chunkedAvx2, true})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Ramping, perSample, {RenderForm::perSample})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Ramping, chunked, {RenderForm::chunked})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Ramping, chunkedVector128, {RenderForm::chunkedVector128})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_Ramping, chunkedAvx2, {RenderForm::chunkedAvx2})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOff, perSample, {RenderForm::perSample})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOff, chunked, {RenderForm::chunked})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOff, chunkedVector128, {RenderForm::chunkedVector128})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOff, chunkedAvx2, {RenderForm::chunkedAvx2})->Apply(blockSizes);
// Calls of one chunk (8 to 64 samples): their times split into what every call of one chunk costs
// and what each sample adds (bench/fixed_cost_table.py).
BENCHMARK_CAPTURE(BM_FullyOn, oneChunkAvx2, {RenderForm::chunkedAvx2})
    ->ArgName("block")->Arg(8)->Arg(16)->Arg(32)->Arg(64);
// Fully on at the rates hosts offer, in the form the processor runs (chosen at activation); each is
// the only instance alive, so it builds its own table.
BENCHMARK_CAPTURE(BM_FullyOn, rate44100, {RenderForm::perSample, false, 44100.0f, true})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOn, rate96000, {RenderForm::perSample, false, 96000.0f, true})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOn, rate192000, {RenderForm::perSample, false, 192000.0f, true})->Apply(blockSizes);
BENCHMARK_CAPTURE(BM_FullyOn, rate384000, {RenderForm::perSample, false, 384000.0f, true})->Apply(blockSizes);
BENCHMARK_MAIN();
