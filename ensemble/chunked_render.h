// The chunked render form's frame, shared by its portable and AVX2 builds: the crossfade, the runs
// of samples on which the ensemble runs, and the output mix, chunk by chunk. Bit-identical to the rule.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "engine_steps.h"
#include "ensemble_engine.h"
#include "phase_runs.h"

namespace ensemble {

constexpr int32_t chunkSize = chunkSamples;
constexpr int32_t lanes = 8;
static_assert(chunkSize <= longestPhaseRun && chunkSize % lanes == 0);

// What a run of running samples reads and moves.
struct RunState {
    float* line;  // with the mirror of its first slots after its end
    int32_t writeIndex;
    float* phases;
    const float* increments;
    float baseDelay;
    const float* table;
};

// A run's scratch: the phases voice by voice and the written slot minus the centre delay, padded to
// whole groups of eight with values that continue the run (their results are dropped).
struct RunScratch {
    alignas(32) float phase[voiceCount][chunkSize];
    alignas(32) float writeMinusBase[chunkSize];
};

// Entries past a run's history that the AVX2 windows may load (their values are never used).
constexpr int32_t historyGuard = 24;

// The line as a straight history: its 128 slots oldest first as they stood before the run, then the
// run's own scaled inputs. Sample i of the run finds the slot of age a (0: the slot it wrote itself,
// 127: the oldest) at entry lineLength + i - a. A read never meets a slot that a later sample of the
// run overwrote, so the run may be as long as a chunk whatever the delays (any rate, any table).
struct RunHistory {
    alignas(32) float at[lineLength + chunkSize + historyGuard];

    // The entries sample i reads for a position whose floor is `whole`, on slot `slot` (its written
    // slot): the slot's entry, and its successor round the line. Slot 127's successor is slot 0; the
    // written slot's successor is the oldest slot, `lineLength - 1` entries back.
    static int32_t entryOf(int32_t i, int32_t slot, int32_t whole, int32_t& next) {
        const int32_t age = (slot - whole) & (lineLength - 1);
        const int32_t entry = lineLength + i - age;
        next = age == 0 ? entry - (lineLength - 1) : entry + 1;
        return entry;
    }

    // tapValue's result for sample i of the run (written slot `slot`) at `position`, from the history.
    // Whole part and fraction are the rule's: truncation equals the floor inside the line, and outside
    // it the rule takes the floor too.
    float tap(int32_t i, int32_t slot, float position) const {
        const float whole = std::floor(position);
        const float g = position - whole;
        int32_t next = 0;
        const int32_t entry = entryOf(i, slot, static_cast<int32_t>(whole), next);
        return at[entry] + g * (at[next] - at[entry]);
    }
};

// Fills the scratch for `length` samples and moves the phases on.
__attribute__((always_inline)) inline void prepareRun(RunState& s, RunScratch& r, int32_t length) {
    const int32_t padded = (length + lanes - 1) / lanes * lanes;
    // Usually every voice stays inside its binade for the whole run: one check for all four.
    float steps[voiceCount];
    const bool closedForm = allVoicesInBinade(s.phases, s.increments, length, steps);
    for (int32_t v = 0; v < voiceCount; ++v) {
        if (closedForm) {
            // Whole groups of eight: the padding after the run is overwritten just below.
            const float phase = s.phases[v];
            for (int32_t k = 0; k < padded; ++k) r.phase[v][k] = phase + stepCounts.n[k] * steps[v];
            s.phases[v] = r.phase[v][length - 1];
        } else {
            s.phases[v] = fillPhases(s.phases[v], s.increments[v], r.phase[v], length);
        }
        for (int32_t k = length; k < padded; ++k) r.phase[v][k] = r.phase[v][length - 1];
    }
    for (int32_t k = 0; k < padded; ++k)
        r.writeMinusBase[k] = static_cast<float>((s.writeIndex + k) & (lineLength - 1)) - s.baseDelay;
}

// The run's input goes into the line before any of its reads. Where the line is read itself, the
// chunk limit makes that safe: every read lies behind the slot its own sample wrote and before the
// oldest slot a later sample of the run overwrites. The mirror after the line's end is refreshed for
// reads that run across it.
__attribute__((always_inline)) inline void writeRun(RunState& s, const float* input, int32_t length) {
    // In at most two stretches, up to the line's end and on from its start.
    const int32_t beforeEnd = std::min(length, lineLength - s.writeIndex);
    float* const from = s.line + s.writeIndex;
    for (int32_t k = 0; k < beforeEnd; ++k) from[k] = input[k] * lineInputGain;
    for (int32_t k = beforeEnd; k < length; ++k) s.line[k - beforeEnd] = input[k] * lineInputGain;
    for (int32_t k = 0; k < lineMirror; ++k) s.line[lineLength + k] = s.line[k];
}

// The run's history, then its input into the line (in at most two stretches, up to the line's end and
// on from its start). The entries after the run are zeroed for the windows that load past it.
__attribute__((always_inline)) inline void writeHistory(RunState& s, RunHistory& h, const float* input,
                                                        int32_t length) {
    const int32_t w = s.writeIndex;
    std::copy(s.line + w, s.line + lineLength, h.at);
    std::copy(s.line, s.line + w, h.at + (lineLength - w));
    float* const fresh = h.at + lineLength;
    for (int32_t k = 0; k < length; ++k) fresh[k] = input[k] * lineInputGain;
    std::fill(fresh + length, std::end(h.at), 0.0f);
    const int32_t beforeEnd = std::min(length, lineLength - w);
    std::copy(fresh, fresh + beforeEnd, s.line + w);
    std::copy(fresh + beforeEnd, fresh + length, s.line);
    for (int32_t k = 0; k < lineMirror; ++k) s.line[lineLength + k] = s.line[k];
}

// The sums of running samples [from, to), in pieces no longer than the chunk limit.
template <class Sums>
__attribute__((always_inline)) inline void renderRun(const EnsembleEngine& e, RunState& s, const float* x,
                                                     float* sums, int32_t from, int32_t to) {
    for (int32_t piece = from; piece < to; piece += e.chunkLimit)
        Sums::render(s, x + piece, sums + piece, std::min(e.chunkLimit, to - piece));
}

// The chunk loop. `Sums` renders the ensemble sums of a run of 1 to chunkLimit running samples.
template <class Sums>
__attribute__((always_inline)) inline void renderChunked(EnsembleEngine& e, const float* input,
                                                         const float* onOff, float* output, int32_t count,
                                                         const float* table) {
    RunState s{e.delayLine, e.writeIndex, e.lfoPhase, e.lfoIncrement, e.baseDelay, table};
    float previous = e.previousSwitch;
    float wet = e.wetAmount;
    alignas(32) float wets[chunkSize];
    alignas(32) float sums[chunkSize];

    for (int32_t start = 0; start < count; start += chunkSize) {
        const int32_t length = std::min(chunkSize, count - start);
        const float* const x = input + start;
        const float* const sw = onOff + start;

        // Held on at full strength or held off at rest, the amount does not move.
        int32_t zeros = 0;
        for (int32_t k = 0; k < length; ++k) zeros += sw[k] == 0.0f ? 1 : 0;
        const bool steadyOn = zeros == 0 && previous != 0.0f && wet >= 1.0f;
        const bool steadyOff = zeros == length && previous == 0.0f && !(wet > 0.0f);
        float* const out = output + start;
        if (steadyOn || steadyOff) {
            previous = sw[length - 1];
            if (steadyOn) {
                renderRun<Sums>(e, s, x, sums, 0, length);
            } else {
                for (int32_t k = 0; k < length; ++k) sums[k] = x[k];
            }
            for (int32_t k = 0; k < length; ++k) out[k] = mixOutput(x[k], sums[k], wet);
            continue;
        }

        for (int32_t k = 0; k < length; ++k) {
            wet = nextWetAmount(wet, sw[k], previous);
            previous = sw[k];
            wets[k] = wet;
        }
        // Samples on which the ensemble does not run pass the input on as the sum; runs of the others
        // are rendered together.
        for (int32_t k = 0; k < length;) {
            if (!(wets[k] > 0.0f)) {
                sums[k] = x[k];
                ++k;
                continue;
            }
            int32_t end = k + 1;
            while (end < length && wets[end] > 0.0f) ++end;
            renderRun<Sums>(e, s, x, sums, k, end);
            k = end;
        }
        for (int32_t k = 0; k < length; ++k) out[k] = mixOutput(x[k], sums[k], wets[k]);
    }
    e.writeIndex = s.writeIndex;
    e.previousSwitch = previous;
    e.wetAmount = wet;
}

}  // namespace ensemble
