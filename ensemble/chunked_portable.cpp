// The chunked render form in portable code, for processors without AVX2.
#include "chunked_render.h"

namespace ensemble {

namespace {

// The line itself, or (throughHistory) the run's history.
template <bool throughHistory>
struct PortableSums {
    static void render(RunState& s, const float* input, float* sums, int32_t length) {
        RunScratch r;
        RunHistory h;
        prepareRun(s, r, length);
        if (throughHistory)
            writeHistory(s, h, input, length);
        else
            writeRun(s, input, length);
        for (int32_t k = 0; k < length; ++k) sums[k] = input[k];
        // Voices run one after another over the whole run, yet each sum still gains its taps in
        // voice order, as in runningSample, so the rounding stays the same.
        for (int32_t v = 0; v < voiceCount; ++v) {
            for (int32_t k = 0; k < length; ++k) {
                const float m = modulatorValue(s.table, r.phase[v][k]);
                const float p = readPosition(m, voiceDepths[v], r.writeMinusBase[k]);
                // With writeIndex 126, sample 3 wrote slot 1; position 127.5 then has age 2, so
                // the history tap blends entries 129 and 130, the run's samples 1 and 2.
                sums[k] +=
                    throughHistory ? h.tap(k, (s.writeIndex + k) & (lineLength - 1), p) : tapValue(s.line, p);
            }
        }
        // Moved last, since prepareRun, the writes and the taps count from the run's first slot;
        // 126 plus 8 samples wraps to 6.
        s.writeIndex = (s.writeIndex + length) & (lineLength - 1);
    }
};

}  // namespace

void renderChunkedPortable(EnsembleEngine& e, const float* input, const float* onOff, float* output,
                           int32_t count, const float* table) {
    if (e.throughHistory)
        renderChunked<PortableSums<true>>(e, input, onOff, output, count, table);
    else
        renderChunked<PortableSums<false>>(e, input, onOff, output, count, table);
}

}  // namespace ensemble
