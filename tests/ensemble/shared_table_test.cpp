// The process-wide sine table: built by the first activation while none is held, reused by later
// instances whatever their rate, and the holder count kept balanced by destruction and re-activation.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <memory>
#include <vector>

#include "ensemble_fixture.h"
#include "sine_table.h"

namespace {

using namespace ensemble_test;
using ensemble::sharedSineTable;
using ensemble::sineTableHolders;

// An instance at `rate`, activated unless told otherwise.
std::unique_ptr<EnsembleHost> instance(float rate, bool activate = true) {
    auto e = std::make_unique<EnsembleHost>();
    e->host.setRate(rate);
    if (activate) e->host.activate();
    return e;
}

class SharedTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sineTableHolders(), 0) << "another test left the table held"; }
    static float amplitude() { return sharedSineTable()->entries[2000]; }
};

TEST_F(SharedTable, ASecondInstanceReusesTheTableBuiltForTheFirst) {
    auto first = instance(44100.0f);
    EXPECT_EQ(amplitude(), first->module().engine.baseDelay);
    const std::vector<float> before(sharedSineTable()->entries,
                                    sharedSineTable()->entries + ensemble::tableEntries);
    auto second = instance(96000.0f);
    EXPECT_EQ(sineTableHolders(), 2);
    EXPECT_EQ(second->module().engine.baseDelay, 48.000004f);
    for (int k = 0; k < ensemble::tableEntries; ++k) ASSERT_EQ(sharedSineTable()->entries[k], before[k]) << k;
}

TEST_F(SharedTable, AfterAllInstancesAreGoneTheNextActivationRebuildsItForItsRate) {
    auto first = instance(44100.0f);
    auto second = instance(44100.0f);
    first.reset();
    second.reset();
    EXPECT_EQ(sineTableHolders(), 0);
    auto third = instance(96000.0f);
    EXPECT_EQ(amplitude(), third->module().engine.baseDelay);
    EXPECT_EQ(sharedSineTable()->samplesPerMs, 96000.0f * 0.001f);
}

TEST_F(SharedTable, TheCountStaysBalanced) {
    // Destroyed without activation: never counted, so nothing to take away.
    instance(44100.0f, false).reset();
    EXPECT_EQ(sineTableHolders(), 0);
    // Activated twice: counted once.
    auto twice = instance(44100.0f);
    twice->host.activate();
    EXPECT_EQ(sineTableHolders(), 1);
    auto other = instance(44100.0f);
    EXPECT_EQ(sineTableHolders(), 2);
    other.reset();
    twice.reset();
    EXPECT_EQ(sineTableHolders(), 0);
    // So the next instance again gets a table of its own rate.
    auto next = instance(22050.0f);
    EXPECT_EQ(amplitude(), next->module().engine.baseDelay);
}

// An instance alone with the table rebuilds it when re-activated at another rate; with company it may
// not, and keeps the table it finds.
TEST_F(SharedTable, ASoleHolderReactivatedAtAnotherRateRebuildsIt) {
    auto only = instance(44100.0f);
    only->host.setRate(96000.0f);
    only->host.activate();
    EXPECT_EQ(amplitude(), only->module().engine.baseDelay);
    auto other = instance(48000.0f);
    only->host.setRate(44100.0f);
    only->host.activate();
    EXPECT_EQ(sharedSineTable()->samplesPerMs, 96000.0f * 0.001f);
}

// A rebuild for another rate makes a new table: one that an instance took before keeps every entry,
// and each instance reads the table it was given.
TEST_F(SharedTable, ARebuildLeavesEveryEarlierTableAsItWas) {
    auto first = instance(44100.0f);
    const ensemble::SineTable* const earlier = first->module().engine.table;
    const std::vector<float> before(earlier->entries, earlier->entries + ensemble::tableEntries);
    first->host.setRate(96000.0f);
    first->host.activate();
    EXPECT_NE(first->module().engine.table, earlier);
    EXPECT_EQ(first->module().engine.table, sharedSineTable());
    EXPECT_EQ(amplitude(), first->module().engine.baseDelay);
    for (int k = 0; k < ensemble::tableEntries; ++k) ASSERT_EQ(earlier->entries[k], before[k]) << k;
    // Back at the first rate, the table already built for it is taken again.
    first->host.setRate(44100.0f);
    first->host.activate();
    EXPECT_EQ(first->module().engine.table, earlier);
}

// Rates without end, as a long session of a host that changes its rate now and then: every lone instance
// still gets a table of its own rate (a table nobody holds is rebuilt once every slot has been used),
// and an instance with company shares the table of the one it finds.
TEST_F(SharedTable, AfterManyRatesALoneInstanceStillGetsATableOfItsOwnRate) {
    const auto ownTable = [](EnsembleHost& e, float rate) {
        const ensemble::SineTable& table = *e.module().engine.table;
        return table.samplesPerMs == rate * 0.001f && table.entries[2000] == e.module().engine.baseDelay;
    };
    auto holder = instance(8000.0f);
    for (int32_t n = 0; n < 200; ++n) {
        // A sole holder re-activated at a new rate, then, with company, another instance that shares.
        const float rate = 9000.0f + 500.0f * static_cast<float>(n);
        auto lone = std::move(holder);
        lone->host.setRate(rate);
        lone->host.activate();
        ASSERT_TRUE(ownTable(*lone, rate)) << "re-activated at " << rate;
        auto company = instance(22050.0f);
        EXPECT_EQ(company->module().engine.table, lone->module().engine.table) << rate;
        company.reset();
        holder = std::move(lone);
        // Gone, and a fresh instance at yet another rate.
        holder.reset();
        const float fresh = 8500.0f + 500.0f * static_cast<float>(n);
        holder = instance(fresh);
        ASSERT_TRUE(ownTable(*holder, fresh)) << "fresh at " << fresh;
    }
}

// A table lasts for the library's life and later instances at its rate take it, so it must not carry
// the rounding mode of the thread that happened to build it; that thread keeps its mode.
TEST(SineTableBuild, RoundsToNearestUnderAnyRoundingMode) {
    const auto nearest = std::make_unique<ensemble::SineTable>();
    ensemble::buildSineTable(*nearest, 44.1f);
    for (const int mode : {FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD}) {
        const auto built = std::make_unique<ensemble::SineTable>();
        ASSERT_EQ(std::fesetround(mode), 0);
        ensemble::buildSineTable(*built, 44.1f);
        const int after = std::fegetround();
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after, mode);
        EXPECT_EQ(std::memcmp(built.get(), nearest.get(), sizeof(ensemble::SineTable)), 0) << "mode " << mode;
    }
}

}  // namespace
