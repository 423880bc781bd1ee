// Many instances of every deliverable made, activated, run and destroyed on many threads at once, each
// on one thread at a time: every one renders exactly what it renders on its own, and the shared tables
// are as they should be afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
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

TEST(ThreadChurn, EveryInstanceRendersAsItDoesAlone) {
    const std::vector<Scene> all = scenes();
    const std::vector<Expected> expected = expectedRenders(all);

    std::atomic<int32_t> renders{0};
    std::mutex failuresGuard;
    std::vector<std::string> failures;
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int32_t round = 0; round < roundsPerThread; ++round) {
                const auto s = static_cast<size_t>((t + round) % static_cast<int32_t>(all.size()));
                const int32_t r = (t * 7 + round * 5) % rateCount;
                const Render got = renderAt(all[s], r);
                bool known = false;
                for (const Render& answer : expected[s].answers[r]) known = known || sameBits(got, answer);
                ++renders;
                if (!known) {
                    const std::lock_guard<std::mutex> lock(failuresGuard);
                    failures.push_back(std::string(all[s].name) + " at " + std::to_string(rates[r]) +
                                       " on thread " + std::to_string(t) + ", round " +
                                       std::to_string(round));
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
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

}  // namespace
