// The chunked render form on 128-bit vectors, four samples of one voice at a time, in the compiler's
// generic vector types: SSE2 on every x86-64, and any other processor's 128-bit unit alike. Without
// gathers or lane permutes, the table and line entries are loaded lane by lane; everything else is
// worked four lanes at once, in the same operations and order as the per-sample rule.
#include <algorithm>

#include "chunked_render.h"

namespace ensemble {

namespace {

constexpr int32_t width = 4;
static_assert(lanes % width == 0);

using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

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

// What one pass of a voice reads: per sample an entry's index and its fraction. Indices go through
// memory so that the lane-by-lane loads of the entries are plain loads.
struct Reads {
    alignas(16) int32_t index[chunkSize];
    alignas(16) float fraction[chunkSize];

    // Whole part and fraction of `values`; `mask` is applied to the index (not to the fraction).
    SE_V128 void split(int32_t g, Floats values, Ints mask) {
        const Ints whole = __builtin_convertvector(values, Ints);
        const Ints masked = whole & mask;
        __builtin_memcpy(&index[g], &masked, sizeof masked);
        store(&fraction[g], values - __builtin_convertvector(whole, Floats));
    }
    // Entry + fraction × (successor − entry) of `base` for samples g to g + 3, as modulatorValue and
    // tapValue form it.
    SE_V128 Floats interpolated(const float* base, int32_t g) const {
        const float* const e0 = base + index[g];
        const float* const e1 = base + index[g + 1];
        const float* const e2 = base + index[g + 2];
        const float* const e3 = base + index[g + 3];
        const Floats at{e0[0], e1[0], e2[0], e3[0]};
        const Floats next{e0[1], e1[1], e2[1], e3[1]};
        return at + ensemble::load(&fraction[g]) * (next - at);
    }
};

struct Vector128Sums {
    // Like the AVX2 form: the table reads give every voice's read positions, then the line reads give
    // the taps, added in voice order. A read position that rounds to exactly 128.0 reads slot 0 with
    // fraction 0, as tapValue does; the slot mask keeps every lane inside the line, whose mirror after
    // its end holds the neighbour of slot 127.
    static void render(RunState& s, const float* input, float* sums, int32_t length) {
        RunScratch r;
        Reads reads;
        alignas(16) float position[voiceCount][chunkSize];
        alignas(16) float sum[chunkSize];
        prepareRun(s, r, length);
        writeRun(s, input, length);
        const int32_t padded = (length + lanes - 1) / lanes * lanes;

        const Ints everyIndex = Ints{-1, -1, -1, -1};
        const Floats zero = splat(0.0f);
        const Floats lineEnd = splat(lineLengthF);
        for (int32_t v = 0; v < voiceCount; ++v) {
            for (int32_t g = 0; g < padded; g += width) reads.split(g, load(&r.phase[v][g]), everyIndex);
            const Floats depth = splat(voiceDepths[v]);
            for (int32_t g = 0; g < padded; g += width) {
                const Floats p = reads.interpolated(s.table, g) * depth + load(&r.writeMinusBase[g]);
                store(&position[v][g], p < zero ? p + lineEnd : p);
            }
        }

        const Ints slotMask = Ints{1, 1, 1, 1} * (lineLength - 1);
        std::copy(input, input + length, sum);
        std::fill(sum + length, sum + padded, 0.0f);
        for (int32_t v = 0; v < voiceCount; ++v) {
            for (int32_t g = 0; g < padded; g += width) reads.split(g, load(&position[v][g]), slotMask);
            for (int32_t g = 0; g < padded; g += width)
                store(&sum[g], load(&sum[g]) + reads.interpolated(s.line, g));
        }
        std::copy(sum, sum + length, sums);
        s.writeIndex = (s.writeIndex + length) & (lineLength - 1);
    }
};

}  // namespace

void renderChunkedVector128(EnsembleEngine& e, const float* input, const float* onOff, float* output,
                            int32_t count, const float* table) {
    renderChunked<Vector128Sums>(e, input, onOff, output, count, table);
}

}  // namespace ensemble
