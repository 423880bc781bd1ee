// The chunked render form on 128-bit vectors, four samples of one voice at a time, in the compiler's
// generic vector types: SSE2 on every x86-64, and any other processor's 128-bit unit alike. Without
// gathers or lane permutes, each lane loads its entry and the entry after it in one 64-bit load;
// everything else is worked four lanes at once, in the same operations and order as the per-sample rule.
#include <algorithm>

#include "chunked_render.h"

namespace ensemble {

namespace {

constexpr int32_t width = 4;
static_assert(lanes % width == 0);

using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));
using Pair = float __attribute__((vector_size(8)));

#define SE_V128 __attribute__((always_inline)) inline

SE_V128 Floats load(const float* from) {
    Floats v;
    __builtin_memcpy(&v, from, sizeof v);
    return v;
}
SE_V128 void store(float* to, Floats v) {
    __builtin_memcpy(to, &v, sizeof v);
}
SE_V128 Floats splat(float value) {
    return Floats{value, value, value, value};
}

// Entry + fraction × (successor − entry) of `base` at four indices, as modulatorValue and tapValue
// form it. Each entry and its successor are neighbours in memory: one 64-bit load a lane, then the
// four pairs are split into entries and successors.
SE_V128 Pair pair(const float* from) {
    Pair v;
    __builtin_memcpy(&v, from, sizeof v);
    return v;
}
SE_V128 Floats interpolate(const float* base, int32_t i0, int32_t i1, int32_t i2, int32_t i3,
                           Floats fraction) {
    const Floats low = __builtin_shufflevector(pair(base + i0), pair(base + i1), 0, 1, 2, 3);
    const Floats high = __builtin_shufflevector(pair(base + i2), pair(base + i3), 0, 1, 2, 3);
    const Floats at = __builtin_shufflevector(low, high, 0, 2, 4, 6);
    const Floats next = __builtin_shufflevector(low, high, 1, 3, 5, 7);
    return at + fraction * (next - at);
}

// The same at four positions straight from a register; `mask` is applied to the indices (not to the
// fractions).
SE_V128 Floats interpolateAt(const float* base, Floats positions, Ints mask) {
    const Ints whole = __builtin_convertvector(positions, Ints);
    const Ints index = whole & mask;
    return interpolate(base, index[0], index[1], index[2], index[3],
                       positions - __builtin_convertvector(whole, Floats));
}

// The taps of four samples at `positions` from a run's history, as tapValue forms them: the floor of
// each position (truncation corrected for negative ones) gives the slot and the fraction; the slot's
// age on each sample's written slot gives the entry. Where the slot read is the written one, its
// successor is the oldest slot rather than the next entry (rare: a delay just under a whole line).
SE_V128 Floats tapsAt(const float* history, Floats positions, Ints slots, Ints newest) {
    const Ints lineMask = Ints{1, 1, 1, 1} * (lineLength - 1);
    const Ints truncated = __builtin_convertvector(positions, Ints);
    const Ints whole = truncated + (__builtin_convertvector(truncated, Floats) > positions);
    const Floats fraction = positions - __builtin_convertvector(whole, Floats);
    const Ints age = (slots - whole) & lineMask;
    const Ints entry = newest - age;
    const Floats low =
        __builtin_shufflevector(pair(history + entry[0]), pair(history + entry[1]), 0, 1, 2, 3);
    const Floats high =
        __builtin_shufflevector(pair(history + entry[2]), pair(history + entry[3]), 0, 1, 2, 3);
    const Floats at = __builtin_shufflevector(low, high, 0, 2, 4, 6);
    Floats next = __builtin_shufflevector(low, high, 1, 3, 5, 7);
    const Ints written = age == Ints{0, 0, 0, 0};
    if ((written[0] | written[1] | written[2] | written[3]) != 0) {
        for (int32_t lane = 0; lane < width; ++lane)
            if (written[lane] != 0) next[lane] = history[entry[lane] - (lineLength - 1)];
    }
    return at + fraction * (next - at);
}

// What one pass of a voice reads: per sample an entry's index and its fraction. Indices go through
// memory so that the lane-by-lane loads of the entries are plain loads.
struct Reads {
    alignas(16) int32_t index[chunkSize];
    alignas(16) float fraction[chunkSize];

    // Whole part and fraction of `values`.
    SE_V128 void split(int32_t g, Floats values) {
        const Ints whole = __builtin_convertvector(values, Ints);
        __builtin_memcpy(&index[g], &whole, sizeof whole);
        store(&fraction[g], values - __builtin_convertvector(whole, Floats));
    }
    // The interpolated entries of `base` for samples g to g + 3.
    SE_V128 Floats interpolated(const float* base, int32_t g) const {
        return interpolate(base, index[g], index[g + 1], index[g + 2], index[g + 3],
                           ensemble::load(&fraction[g]));
    }
};

// The line itself, or (throughHistory) the run's history.
template <bool throughHistory>
struct Vector128Sums {
    // Like the AVX2 form: the table reads give every voice's read positions, then the line's (or the
    // history's) reads give the taps, added in voice order. A read position that rounds to exactly
    // 128.0 reads slot 0 with fraction 0, as tapValue does; in the line the slot mask keeps every lane
    // inside it, and its mirror after its end holds the neighbour of slot 127.
    static void render(RunState& s, const float* input, float* sums, int32_t length) {
        RunScratch r;
        RunHistory h;
        Reads reads;
        alignas(16) float position[voiceCount][chunkSize];
        prepareRun(s, r, length);
        if (throughHistory)
            writeHistory(s, h, input, length);
        else
            writeRun(s, input, length);
        const int32_t padded = (length + lanes - 1) / lanes * lanes;

        const Floats zero = splat(0.0f);
        const Floats lineEnd = splat(lineLengthF);
        for (int32_t v = 0; v < voiceCount; ++v) {
            for (int32_t g = 0; g < padded; g += width) reads.split(g, load(&r.phase[v][g]));
            const Floats depth = splat(voiceDepths[v]);
            for (int32_t g = 0; g < padded; g += width) {
                const Floats p = reads.interpolated(s.table, g) * depth + load(&r.writeMinusBase[g]);
                store(&position[v][g], p < zero ? p + lineEnd : p);
            }
        }

        // Group by group, the sum stays in a register while the voices are added in their order.
        const Ints lineMask = Ints{1, 1, 1, 1} * (lineLength - 1);
        const Ints counting = Ints{0, 1, 2, 3};
        alignas(16) float sum[chunkSize];
        std::copy(input, input + length, sum);
        std::fill(sum + length, sum + padded, 0.0f);
        for (int32_t g = 0; g < padded; g += width) {
            const Ints sample = counting + g;
            const Ints slots = (sample + s.writeIndex) & lineMask;
            const Ints newest = sample + lineLength;
            Floats total = load(&sum[g]);
            for (int32_t v = 0; v < voiceCount; ++v)
                total += throughHistory ? tapsAt(h.at, load(&position[v][g]), slots, newest)
                                        : interpolateAt(s.line, load(&position[v][g]), lineMask);
            store(&sum[g], total);
        }
        std::copy(sum, sum + length, sums);
        s.writeIndex = (s.writeIndex + length) & (lineLength - 1);
    }
};

}  // namespace

void renderChunkedVector128(EnsembleEngine& e, const float* input, const float* onOff, float* output,
                            int32_t count, const float* table) {
    if (e.throughHistory)
        renderChunked<Vector128Sums<true>>(e, input, onOff, output, count, table);
    else
        renderChunked<Vector128Sums<false>>(e, input, onOff, output, count, table);
}

}  // namespace ensemble
