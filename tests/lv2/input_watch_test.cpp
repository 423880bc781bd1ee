// The input watch against the plain reading of its rule, sample by sample over the whole signal: an
// input that changes streams from that sample on, one that streams goes back to constant once it has
// held one value for restLength samples in a row. The watch is driven as run() drives it, in pieces
// cut at every change it reports.
#include "input_watch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using lv2adapter::InputWatch;

// Noise, and runs of one value as long as the rest, one shorter and one longer, and short ones.
std::vector<float> mixedSignal(std::mt19937& rng, uint32_t rest, size_t length) {
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    std::vector<float> signal;
    while (signal.size() < length) {
        const int k = kind(rng);
        if (k == 0) {
            for (int n = 0; n < 50; ++n) signal.push_back(any(rng));
            continue;
        }
        const uint32_t runs[] = {rest - 1, rest, rest + 1, 2 * rest, 3};
        signal.insert(signal.end(), runs[k - 1] == 0 ? 1 : runs[k - 1], any(rng));
    }
    signal.resize(length);
    return signal;
}

// Where the state changes: streaming from the first sample that differs from the constant held, and
// constant from the sample after restLength equal samples in a row (counted from the streaming start).
std::vector<uint32_t> changesByTheRule(const std::vector<float>& s, uint32_t rest) {
    std::vector<uint32_t> changes;
    bool streaming = false;
    float value = s[0];
    uint32_t held = 0;
    for (uint32_t i = 0; i < s.size(); ++i) {
        if (!streaming) {
            if (s[i] == value) continue;
            streaming = true;
            changes.push_back(i);
            value = s[i];
            held = 1;
        } else if (s[i] == value) {
            ++held;
        } else {
            value = s[i];
            held = 1;
        }
        if (streaming && held >= rest && i + 1 < s.size()) {
            streaming = false;
            changes.push_back(i + 1);
        }
    }
    return changes;
}

TEST(InputWatch, ReportsEveryChangeOnItsSampleWhateverThePieces) {
    std::mt19937 rng(27);
    for (const uint32_t rest : {1u, 2u, 32u, 128u, 1024u}) {
        for (int trial = 0; trial < 20; ++trial) {
            const auto signal = mixedSignal(rng, rest, 20000);
            const auto expected = changesByTheRule(signal, rest);
            // Runs of the maximum block only, or of any length up to it.
            std::uniform_int_distribution<uint32_t> pieceLength(trial % 2 == 0 ? rest : 1, rest);
            InputWatch watch;
            std::vector<uint32_t> got;
            const float* samples = signal.data();
            const auto total = static_cast<uint32_t>(signal.size());
            ASSERT_EQ(watch.dueAt(samples, 0, 1, rest), InputWatch::Change::constant);
            for (uint32_t start = 0; start < total;) {
                const uint32_t end = std::min(total, start + pieceLength(rng));
                // A rest that ends where a new value starts gives an empty piece: the new value's change
                // is then due on the same sample, and the piece after it is not empty.
                int emptyPieces = 0;
                for (uint32_t at = start; at < end;) {
                    if (at > 0 && watch.dueAt(samples, at, end, rest) != InputWatch::Change::none)
                        got.push_back(at);
                    const uint32_t next = watch.nextChange(samples, at, end, rest);
                    ASSERT_GE(next, at);
                    emptyPieces = next == at ? emptyPieces + 1 : 0;
                    ASSERT_LT(emptyPieces, 2) << "stuck on sample " << at;
                    watch.commit(samples, at, next);
                    at = next;
                }
                start = end;
            }
            ASSERT_EQ(got, expected) << "rest " << rest << " trial " << trial;
        }
    }
}

}  // namespace
