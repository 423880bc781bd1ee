// The chunked render form in portable code, for processors without AVX2.
#include "chunked_render.h"

namespace ensemble {

namespace {

// Works voice by voice across the run, yet each sample still adds its taps to the input in
// runningSample's order, so the sums round alike.
struct PortableSums {
    static void render(RunState& s, const float* input, float* sums, int32_t length) {
        RunScratch r;
        prepareRun(s, r, length);
        writeRun(s, input, length);
        for (int32_t k = 0; k < length; ++k) sums[k] = input[k];
        for (int32_t v = 0; v < voiceCount; ++v) {
            for (int32_t k = 0; k < length; ++k) {
                const float m = modulatorValue(s.table, r.phase[v][k]);
                sums[k] += tapValue(s.line, readPosition(m, voiceDepths[v], r.writeMinusBase[k]));
            }
        }
        // Moved last because prepareRun and writeRun both count from the old slot; 100 + 64 wraps
        // to 36.
        s.writeIndex = (s.writeIndex + length) & (lineLength - 1);
    }
};

}  // namespace

// Needs a chunkLimit above 0, which process checks first: renderRun steps by it and would never
// end at 0.
void renderChunkedPortable(EnsembleEngine& e, const float* input, const float* onOff, float* output,
                           int32_t count, const float* table) {
    renderChunked<PortableSums>(e, input, onOff, output, count, table);
}

}  // namespace ensemble
