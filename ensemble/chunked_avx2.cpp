// The chunked render form with AVX2, eight samples of one voice at a time; chosen at run time.
#include <immintrin.h>

#include "chunked_render.h"

namespace ensemble {

namespace {

#define SE_AVX2 __attribute__((target("avx2"), always_inline)) inline

struct Pair {
    __m256 at;    // entry idx
    __m256 next;  // entry idx + 1
};

// Entries idx and idx + 1 of `base` for eight lanes. Neighbouring samples read neighbouring entries:
// while all eight lie within 8 (or 16) entries of lane 0's they come from unaligned windows through
// permutes; otherwise (a phase wrap, a jump round the line or a delay crossing a whole line) from
// gathers. `wrap` takes the offsets round the circular line, whose mirror after its end keeps the
// windows contiguous.
SE_AVX2 __m256 pick16(const float* window, __m256i offset, __m256 upper) {
    return _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(window), offset),
                            _mm256_permutevar8x32_ps(_mm256_loadu_ps(window + lanes), offset), upper);
}

template <bool wrap>
SE_AVX2 Pair neighbours(const float* base, __m256i idx) {
    const int32_t first = _mm_cvtsi128_si32(_mm256_castsi256_si128(idx));
    __m256i offset = _mm256_sub_epi32(idx, _mm256_set1_epi32(first));
    if (wrap) offset = _mm256_and_si256(offset, _mm256_set1_epi32(lineLength - 1));
    const float* const window = base + first;
    if (_mm256_testz_si256(offset, _mm256_set1_epi32(~7))) {
        return {_mm256_permutevar8x32_ps(_mm256_loadu_ps(window), offset),
                _mm256_permutevar8x32_ps(_mm256_loadu_ps(window + 1), offset)};
    }
    if (_mm256_testz_si256(offset, _mm256_set1_epi32(~15))) {
        const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(offset, 28));
        return {pick16(window, offset, upper), pick16(window + 1, offset, upper)};
    }
    return {_mm256_i32gather_ps(base, idx, 4), _mm256_i32gather_ps(base + 1, idx, 4)};
}

SE_AVX2 __m256 lerp(Pair pair, __m256 fraction) {
    return _mm256_add_ps(pair.at, _mm256_mul_ps(fraction, _mm256_sub_ps(pair.next, pair.at)));
}

// The line itself, or (throughHistory) the run's history.
template <bool throughHistory>
struct Avx2Sums {
    // Two passes, each short enough for many groups to be in flight at once: the table reads give every
    // voice's read positions, then the line's (or the history's) reads give the taps, added in voice
    // order. In the line, a read position that rounds to exactly 128.0 reads slot 0 with fraction 0, as
    // tapValue does, and the slot mask keeps every lane inside it. In the history, the floor of a
    // position gives its slot and fraction (as tapValue: truncation inside the line, the floor outside
    // it), and the slot's age on each sample's written slot gives the entry.
    __attribute__((target("avx2"))) static void render(RunState& s, const float* input, float* sums,
                                                       int32_t length) {
        RunScratch r;
        RunHistory h;
        alignas(32) float position[voiceCount][chunkSize];
        prepareRun(s, r, length);
        if (throughHistory)
            writeHistory(s, h, input, length);
        else
            writeRun(s, input, length);
        const int32_t padded = (length + lanes - 1) / lanes * lanes;

        const __m256 zero = _mm256_setzero_ps();
        const __m256 lineEnd = _mm256_set1_ps(lineLengthF);
        for (int32_t g = 0; g < padded; g += lanes) {
            const __m256 writeMinusBase = _mm256_load_ps(&r.writeMinusBase[g]);
            for (int32_t v = 0; v < voiceCount; ++v) {
                const __m256 ph = _mm256_load_ps(&r.phase[v][g]);
                const __m256i j = _mm256_cvttps_epi32(ph);
                const __m256 m =
                    lerp(neighbours<false>(s.table, j), _mm256_sub_ps(ph, _mm256_cvtepi32_ps(j)));
                __m256 p = _mm256_add_ps(_mm256_mul_ps(m, _mm256_set1_ps(voiceDepths[v])), writeMinusBase);
                p = _mm256_blendv_ps(p, _mm256_add_ps(p, lineEnd), _mm256_cmp_ps(p, zero, _CMP_LT_OQ));
                _mm256_store_ps(&position[v][g], p);
            }
        }

        const __m256i lineMask = _mm256_set1_epi32(lineLength - 1);
        const __m256i counting = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i oldestBack = _mm256_set1_epi32(lineLength - 1);
        for (int32_t g = 0; g < padded; g += lanes) {
            // A last group shorter than eight goes through a padded copy.
            const bool full = g + lanes <= length;
            alignas(32) float part[lanes];
            if (!full) {
                std::fill(std::begin(part), std::end(part), 0.0f);
                std::copy(input + g, input + length, part);
            }
            __m256 sum = full ? _mm256_loadu_ps(input + g) : _mm256_load_ps(part);
            const __m256i sample = _mm256_add_epi32(counting, _mm256_set1_epi32(g));
            const __m256i slots =
                _mm256_and_si256(_mm256_add_epi32(sample, _mm256_set1_epi32(s.writeIndex)), lineMask);
            const __m256i newest = _mm256_add_epi32(sample, _mm256_set1_epi32(lineLength));
            for (int32_t v = 0; v < voiceCount; ++v) {
                const __m256 p = _mm256_load_ps(&position[v][g]);
                if (!throughHistory) {
                    const __m256i truncated = _mm256_cvttps_epi32(p);
                    const Pair d = neighbours<true>(s.line, _mm256_and_si256(truncated, lineMask));
                    sum = _mm256_add_ps(sum, lerp(d, _mm256_sub_ps(p, _mm256_cvtepi32_ps(truncated))));
                    continue;
                }
                const __m256 whole = _mm256_floor_ps(p);
                const __m256i age =
                    _mm256_and_si256(_mm256_sub_epi32(slots, _mm256_cvttps_epi32(whole)), lineMask);
                const __m256i entry = _mm256_sub_epi32(newest, age);
                Pair d = neighbours<false>(h.at, entry);
                // The written slot's successor is the oldest slot, not the next entry.
                const __m256i written = _mm256_cmpeq_epi32(age, _mm256_setzero_si256());
                if (!_mm256_testz_si256(written, written))
                    d.next = _mm256_mask_i32gather_ps(d.next, h.at, _mm256_sub_epi32(entry, oldestBack),
                                                      _mm256_castsi256_ps(written), 4);
                sum = _mm256_add_ps(sum, lerp(d, _mm256_sub_ps(p, whole)));
            }
            if (full) {
                _mm256_storeu_ps(sums + g, sum);
            } else {
                _mm256_store_ps(part, sum);
                std::copy(part, part + (length - g), sums + g);
            }
        }
        s.writeIndex = (s.writeIndex + length) & (lineLength - 1);
    }
};

}  // namespace

__attribute__((target("avx2"))) void renderChunkedAvx2(EnsembleEngine& e, const float* input,
                                                       const float* onOff, float* output, int32_t count,
                                                       const float* table) {
    if (e.throughHistory)
        renderChunked<Avx2Sums<true>>(e, input, onOff, output, count, table);
    else
        renderChunked<Avx2Sums<false>>(e, input, onOff, output, count, table);
}

}  // namespace ensemble
