// The figure every benchmark here reports: ns per sample of blocks of `blockSize` samples.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

inline void reportPerSample(benchmark::State& state, int32_t blockSize) {
    state.SetItemsProcessed(state.iterations() * blockSize);
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blockSize * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
