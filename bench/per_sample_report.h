// The figure every benchmark here reports: the time per sample of blocks of `blockSize` samples. The
// counter is an inverted rate, which Google Benchmark keeps in seconds and prints with its unit and an SI
// prefix ("580.2ps"); its JSON value is in seconds.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

inline void reportPerSample(benchmark::State& state, int32_t blockSize) {
    state.SetItemsProcessed(state.iterations() * blockSize);
    state.counters["time_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
