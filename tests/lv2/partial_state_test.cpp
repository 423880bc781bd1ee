// A state restored into a fresh instance before its activation (jalv -l, a host's hand-made session)
// that lacks some keys: the pins it lacks keep the instance's starting values (the editor's zoom and
// colours), as when the same state is restored into an active instance.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvelle_fixture.h"

namespace {

int32_t savedInt(const LilvHost::StateValues& state, const char* name) {
    int32_t v = 0;
    const std::string& bytes = state.at(korvelle::key(name)).second;
    if (bytes.size() == sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

float savedFloat(const LilvHost::StateValues& state, const char* name) {
    float v = 0.0f;
    const std::string& bytes = state.at(korvelle::key(name)).second;
    if (bytes.size() == sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

struct PartialCase {
    const char* name;
    std::vector<const char*> keys;  // of korvelle::shapeState()
};

class Lv2PartialState : public ::testing::TestWithParam<PartialCase> {};

TEST_P(Lv2PartialState, MissingKeysKeepTheStartingValues) {
    LilvHost::StateValues partial;
    for (const char* name : GetParam().keys)
        partial[korvelle::key(name)] = korvelle::shapeState().at(korvelle::key(name));

    LilvHost::Options options;
    options.activate = false;
    LilvHost before(korvelle::uri, options);
    ASSERT_TRUE(before.ready());
    ASSERT_EQ(before.restoreState(partial), LV2_STATE_SUCCESS);
    before.activate();
    before.run(256, {});
    const LilvHost::StateValues saved = before.saveState();

    EXPECT_EQ(savedFloat(saved, "horiz_zoom"), 1.0f);
    EXPECT_EQ(savedInt(saved, "bkgd_rgb"), 140);
    EXPECT_EQ(savedInt(saved, "text_rgb"), 14737632);
    EXPECT_EQ(savedInt(saved, "line_rgb"), 5668339);
    EXPECT_EQ(savedInt(saved, "node_rgb"), 56550);
    for (const char* name : GetParam().keys)
        EXPECT_EQ(saved.at(korvelle::key(name)), partial.at(korvelle::key(name))) << name << " is restored";

    // The same state restored into an active instance gives the same state back, stage text included.
    LilvHost after(korvelle::uri, {});
    ASSERT_TRUE(after.ready());
    after.run(256, {});
    ASSERT_EQ(after.restoreState(partial), LV2_STATE_SUCCESS);
    after.run(256, {});
    EXPECT_EQ(saved, after.saveState());
    EXPECT_EQ(before.allocations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Keys, Lv2PartialState,
                         ::testing::Values(PartialCase{"NodesOnly", {"nodes"}},
                                           PartialCase{"NodesAndStages",
                                                       {"nodes", "sustain_seg", "end_seg", "modulated_seg"}},
                                           PartialCase{"StagesWithoutNodes", {"sustain_seg", "end_seg"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
