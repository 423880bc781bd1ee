// Korvelle's stage settings arrive as numbers of any size and type (a state, a host's patch:Set): a value
// outside the range the Turtle declares is clamped into it and logged, one that is no number is ignored
// and logged, and no value reaches an integer it does not fit.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "korvelle_fixture.h"

namespace {

template <class T>
std::string bytesOf(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

struct RangeCase {
    const char* name;
    const char* pin;   // the key's symbol
    const char* type;  // the value's atom type
    std::string body;
    int32_t expected;  // the value the plug-in then holds; -1: the one it held before
    const char* log;   // what the log says of it; null when it says nothing
};

void PrintTo(const RangeCase& rangeCase, std::ostream* out) {
    *out << rangeCase.name;
}

int32_t heldValue(LilvHost& host, const char* pin) {
    const LilvHost::StateValues state = host.saveState();
    const auto& [type, bytes] = state.at(korvelle::key(pin));
    EXPECT_EQ(type, LV2_ATOM__Int);
    int32_t value = 0;
    if (bytes.size() == sizeof value) std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

class ParameterRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ParameterRange, PatchSetIsClampedIntoTheDeclaredRange) {
    const RangeCase& c = GetParam();
    LilvHost host(korvelle::uri, {});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    host.run(256, {});
    host.addPatchSetAtom(10, korvelle::key(c.pin), c.type, c.body);
    host.run(256, {});
    host.runWorker();
    host.run(256, {});
    host.deactivate();  // what run found is logged here
    EXPECT_EQ(heldValue(host, c.pin), c.expected < 0 ? korvelle::shapeValue(c.pin) : c.expected);
    if (c.log != nullptr)
        EXPECT_NE(host.logText().find(c.log), std::string::npos) << host.logText();
    else
        EXPECT_EQ(host.logText().find(c.pin), std::string::npos) << host.logText();
    EXPECT_EQ(host.allocations(), 0u);
}

TEST_P(ParameterRange, StateValueIsClampedIntoTheDeclaredRange) {
    const RangeCase& c = GetParam();
    LilvHost host(korvelle::uri, {});
    ASSERT_TRUE(host.ready());
    LilvHost::StateValues state = korvelle::shapeState();
    state[korvelle::key(c.pin)] = {c.type, c.body};
    // A state keeps Int and Float values; one of another type is refused for its type.
    const bool typeKept = std::string(c.type) == LV2_ATOM__Int || std::string(c.type) == LV2_ATOM__Float;
    const int32_t before = heldValue(host, c.pin);
    ASSERT_EQ(host.restoreState(state), LV2_STATE_SUCCESS);
    host.run(256, {});
    EXPECT_EQ(heldValue(host, c.pin), c.expected < 0 || !typeKept ? before : c.expected);
    if (!typeKept)
        EXPECT_NE(host.logText().find("has the wrong type or size"), std::string::npos) << host.logText();
    else if (c.log != nullptr)
        EXPECT_NE(host.logText().find(c.log), std::string::npos) << host.logText();
    else
        EXPECT_EQ(host.logText().find(c.pin), std::string::npos) << host.logText();
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, ParameterRange,
    ::testing::Values(
        RangeCase{"InRange", "sustain_seg", LV2_ATOM__Int, bytesOf<int32_t>(5), 5, nullptr},
        RangeCase{"Top", "sustain_seg", LV2_ATOM__Int, bytesOf<int32_t>(8), 8, nullptr},
        RangeCase{"IntMin", "sustain_seg", LV2_ATOM__Int, bytesOf<int32_t>(INT32_MIN), 0,
                  "'sustain_seg' (-2147483648) lies outside 0 to 8; it was taken as 0"},
        RangeCase{"Above", "end_seg", LV2_ATOM__Int, bytesOf<int32_t>(999), 7,
                  "'end_seg' (999) lies outside 0 to 7; it was taken as 7"},
        RangeCase{"HugeFloat", "modulated_seg", LV2_ATOM__Float, bytesOf<float>(1e38f), 8,
                  "'modulated_seg' (1e+38) lies outside 0 to 8; it was taken as 8"},
        RangeCase{"MinusInfinity", "end_seg", LV2_ATOM__Float, bytesOf<float>(-inf), 0,
                  "'end_seg' (-inf) lies outside 0 to 7; it was taken as 0"},
        RangeCase{"FloatRounds", "end_seg", LV2_ATOM__Float, bytesOf<float>(5.6f), 6, nullptr},
        RangeCase{"NotANumber", "end_seg", LV2_ATOM__Float, bytesOf<float>(nan), -1,
                  "'end_seg' is not a number; it was ignored"},
        RangeCase{"HugeLong", "sustain_seg", LV2_ATOM__Long, bytesOf<int64_t>(int64_t{1} << 40), 8,
                  "'sustain_seg' (1099511627776) lies outside 0 to 8; it was taken as 8"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// A host's generic UI learns the ranges from the Turtle.
TEST(ParameterRangeTurtle, StageSettingsDeclareTheirRange) {
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* plugin = lilv_new_uri(world, korvelle::uri);
    lilv_world_load_resource(world, plugin);
    LilvNode* minimum = lilv_new_uri(world, LV2_CORE__minimum);
    LilvNode* maximum = lilv_new_uri(world, LV2_CORE__maximum);
    const std::pair<const char*, std::pair<int, int>> ranges[] = {
        {"modulated_seg", {0, 8}}, {"sustain_seg", {0, 8}}, {"end_seg", {0, 7}}};
    for (const auto& [pin, range] : ranges) {
        LilvNode* parameter = lilv_new_uri(world, korvelle::key(pin).c_str());
        LilvNode* low = lilv_world_get(world, parameter, minimum, nullptr);
        LilvNode* high = lilv_world_get(world, parameter, maximum, nullptr);
        ASSERT_TRUE(low != nullptr && high != nullptr) << pin;
        EXPECT_TRUE(lilv_node_is_int(low) && lilv_node_is_int(high)) << pin;
        EXPECT_EQ(lilv_node_as_int(low), range.first) << pin;
        EXPECT_EQ(lilv_node_as_int(high), range.second) << pin;
        lilv_node_free(low);
        lilv_node_free(high);
        lilv_node_free(parameter);
    }
    lilv_node_free(minimum);
    lilv_node_free(maximum);
    lilv_node_free(plugin);
    lilv_world_free(world);
}

}  // namespace
