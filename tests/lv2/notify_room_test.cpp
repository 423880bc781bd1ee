// A host's notify buffer smaller than the parameters' announcement (Qtractor gives 1024 bytes): what does
// not fit goes out in the next runs, so that a UI that asked gets every parameter.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "korvelle_fixture.h"

namespace {

// The nodes' text as announced: an atom:String with its terminator.
const std::string nodesText = std::string(korvelle::shapeNodes) + '\0';

// Korvelle with the test shape, run `runs` times on a notify buffer of `bytes`, after a UI's patch:Get.
LilvHost::Options withNotify(uint32_t bytes) {
    LilvHost::Options options;
    options.notifyBytes = bytes;
    return options;
}

std::map<std::string, std::string> announcedAfter(LilvHost& host, int runs) {
    host.addPatchGet(0);
    for (int i = 0; i < runs; ++i) host.run(256, {});
    return host.announced();
}

struct NotifyCase {
    uint32_t bytes;
    bool shapeFits;  // the nodes' text (some 300 bytes) fits an empty buffer
};

class Lv2NotifyRoom : public ::testing::TestWithParam<NotifyCase> {};

TEST_P(Lv2NotifyRoom, EveryParameterIsAnnouncedOverTheFollowingRuns) {
    LilvHost whole(korvelle::uri, {});
    ASSERT_TRUE(whole.ready());
    ASSERT_EQ(whole.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    const auto expected = announcedAfter(whole, 1);
    ASSERT_GT(expected.size(), 10u);
    ASSERT_EQ(expected.at(korvelle::key("nodes")), nodesText);

    LilvHost small(korvelle::uri, withNotify(GetParam().bytes));
    ASSERT_TRUE(small.ready());
    ASSERT_EQ(small.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    EXPECT_LT(announcedAfter(small, 1).size(), expected.size()) << "one run cannot hold them all";
    auto got = announcedAfter(small, 20);
    if (GetParam().shapeFits) {
        EXPECT_EQ(got, expected);
    } else {
        EXPECT_EQ(got.count(korvelle::key("nodes")), 0u);
        small.deactivate();  // what run found is logged here
        EXPECT_NE(small.logText().find("notify buffer is too small"), std::string::npos) << small.logText();
        got[korvelle::key("nodes")] = nodesText;
        EXPECT_EQ(got, expected) << "the parameters beside a text that never fits still go out";
    }
    EXPECT_EQ(small.allocations(), 0u);
}

// Qtractor's 1024 bytes, less, and less than the shape's text.
INSTANTIATE_TEST_SUITE_P(Sizes, Lv2NotifyRoom,
                         ::testing::Values(NotifyCase{1024, true}, NotifyCase{512, true},
                                           NotifyCase{256, false}),
                         [](const auto& info) { return std::to_string(info.param.bytes) + "Bytes"; });

// A value changed while an announcement is under way goes out as it is now: a new request starts the
// announcement again from the first parameter.
TEST(Lv2NotifyRoomRestart, ANewRequestStartsAgainWithTheCurrentValues) {
    LilvHost host(korvelle::uri, withNotify(512));
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    announcedAfter(host, 1);
    host.addPatchSetInt(0, korvelle::key("end_seg"), 3);
    const auto got = announcedAfter(host, 20);
    EXPECT_EQ(got.at(korvelle::key("end_seg")), korvelle::integer(3));
    EXPECT_EQ(got.at(korvelle::key("nodes")), nodesText);
}

}  // namespace
