// Many instances of every deliverable made, activated, run and destroyed on many threads at once, each
// on one thread at a time: every one renders exactly what it renders on its own, and the shared tables
// are as they should be afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loaded_deliverable.h"

namespace {

using namespace hosting_test;

constexpr float rates[] = {44100.0f, 48000.0f, 96000.0f};
constexpr int32_t rateCount = 3;
constexpr int32_t threadCount = 8;
constexpr int32_t roundsPerThread = 40;

bool sameBits(const Render& a, const Render& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A scene first activated at the next rate of the list, then at rate `r`.
Render renderAt(const Scene& scene, int32_t r) {
    return renderOnce(scene, rates[(r + 1) % rateCount], rates[r]);
}

// What each scene may render at each rate. Sorbelin's instances share the table of whichever instance
// came first, so at each rate there is one answer for each table; the others have one answer a rate.
struct Expected {
    std::vector<Render> answers[rateCount];
};

std::vector<Expected> expectedRenders(const std::vector<Scene>& all) {
    std::vector<Expected> expected(all.size());
    for (size_t s = 0; s < all.size(); ++s) {
        const bool sharesTable = std::string(all[s].name) == "Sorbelin";
        for (int32_t r = 0; r < rateCount; ++r) {
            if (!sharesTable) {
                expected[s].answers[r].push_back(renderAt(all[s], r));
                continue;
            }
            for (const float tableRate : rates) {
                // An instance alive at `tableRate` holds the table, so the scene's instance shares it.
                FakeHost holder(all[s].makeModule);
                holder.setRate(tableRate);
                holder.activate();
                expected[s].answers[r].push_back(renderAt(all[s], r));
            }
        }
    }
    return expected;
}

// Runs `round` for every round of every thread, the threads started together.
void onEveryThread(const std::function<void(int32_t thread, int32_t round)>& round) {
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int32_t r = 0; r < roundsPerThread; ++r) round(t, r);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

TEST(ThreadChurn, EveryInstanceRendersAsItDoesAlone) {
    const std::vector<Scene> all = scenes();
    const std::vector<Expected> expected = expectedRenders(all);

    std::atomic<int32_t> renders{0};
    std::mutex failuresGuard;
    std::vector<std::string> failures;
    onEveryThread([&](int32_t t, int32_t round) {
        const auto s = static_cast<size_t>((t + round) % static_cast<int32_t>(all.size()));
        const int32_t r = (t * 7 + round * 5) % rateCount;
        const Render got = renderAt(all[s], r);
        bool known = false;
        for (const Render& answer : expected[s].answers[r]) known = known || sameBits(got, answer);
        ++renders;
        if (!known) {
            const std::lock_guard<std::mutex> lock(failuresGuard);
            failures.push_back(std::string(all[s].name) + " at " + std::to_string(rates[r]) + " on thread " +
                               std::to_string(t) + ", round " + std::to_string(round));
        }
    });
    EXPECT_EQ(renders.load(), threadCount * roundsPerThread);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure << " rendered what no instance does alone";

    // The count came back to none: a lone instance builds the table for its own rate, at each of two
    // rates in turn (a count left too high or too low keeps the table of the first for the second).
    for (const int32_t r : {1, 0}) {
        EXPECT_TRUE(sameBits(renderAt(all[0], r), expected[0].answers[r][static_cast<size_t>(r)]))
            << "a lone Sorbelin at " << rates[r];
    }
}

// Sorbelin instances at more rates than the shared tables have slots, on many threads at once: tables
// nobody holds are rebuilt for new rates while other instances read theirs. Every render stays finite
// (a table rewritten under a reader is what ThreadSanitizer looks for), and afterwards a lone instance
// renders as one did before, with its rate's table kept or built again bit for bit. (The single-threaded
// SharedTable test shows that a lone instance gets a table of its own rate after many rates.)
TEST(ThreadChurn, SorbelinAtManyRatesRebuildsOnlyTablesNobodyHolds) {
    const std::vector<Scene> all = scenes();
    ASSERT_EQ(std::string(all[0].name), "Sorbelin");
    const Render lone[] = {renderAt(all[0], 0), renderAt(all[0], 1)};
    std::atomic<int32_t> unfinite{0};
    onEveryThread([&](int32_t t, int32_t round) {
        const auto rate = static_cast<float>(8000 + 37 * (t * roundsPerThread + round));
        for (const float sample : renderOnce(all[0], rate + 1.0f, rate))
            if (!std::isfinite(sample)) ++unfinite;
    });
    EXPECT_EQ(unfinite.load(), 0);
    for (const int32_t r : {1, 0})
        EXPECT_TRUE(sameBits(renderAt(all[0], r), lone[r])) << "a lone Sorbelin at " << rates[r];
}

}  // namespace
