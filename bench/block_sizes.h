// The block sizes every benchmark runs at (a host at low latency calls with 32 to 128 samples), and
// the check that a benchmark's output really moves.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <vector>

inline void blockSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("block")->Arg(1)->Arg(32)->Arg(128)->Arg(1024);
}

inline int32_t blockSizeOf(const benchmark::State& state) {
    return static_cast<int32_t>(state.range(0));
}

// Fails the benchmark unless `samples` hold at least two different values.
inline bool outputMoves(benchmark::State& state, const std::vector<float>& samples) {
    if (std::adjacent_find(samples.begin(), samples.end(), [](float a, float b) { return a != b; }) !=
        samples.end())
        return true;
    state.SkipWithError("the output does not move");
    return false;
}

// A host that unmasks invalid operations while it runs the module, to time the kit's masking on the
// path where it has to change the floating-point environment.
struct UnmaskedHost {
    explicit UnmaskedHost(bool unmask) : active(unmask) {
        if (active) feenableexcept(FE_INVALID);
    }
    ~UnmaskedHost() {
        if (active) fedisableexcept(FE_INVALID);
    }
    bool active;
};
