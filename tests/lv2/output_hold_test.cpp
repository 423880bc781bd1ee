// Where the adapter does not call the module, its outputs hold the value last written: while the module
// is suspended (it allowed it, nothing streams) and through a run that finds the module busy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvelle_fixture.h"

namespace {

// An envelope in Mod mode whose last stage ends at 0.2: once it has ended the output rests there, and
// the module asks to be suspended.
TEST(OutputHold, SuspendedModuleKeepsItsLastOutput) {
    LilvHost host(korvelle::uri, {});
    ASSERT_TRUE(host.ready());
    LilvHost::StateValues state = korvelle::shapeState();
    state[korvelle::key("end_seg")].second = korvelle::integer(3);
    ASSERT_EQ(host.restoreState(state), LV2_STATE_SUCCESS);
    host.setControl("amp_mod", 1.0f);
    host.addMidi(10, {0x90, 60, 100});
    for (int i = 0; i < 30; ++i) host.run(1024, {});
    host.addMidi(0, {0x80, 60, 0});
    for (int i = 0; i < 200; ++i) host.run(1024, {});  // the release, its last block, then suspended
    const std::vector<float>& out = host.output("envelope_out");
    const float rest = out.back();
    ASSERT_NEAR(rest, 0.2f, 1e-6);
    for (size_t i = out.size() - 100 * 1024; i < out.size(); ++i)
        ASSERT_EQ(out[i], rest) << "sample " << i;
}

// A run made while the plug-in saves its state repeats the last sample of the run before, in the middle
// of a rising attack, where the first and last samples of that run differ.
TEST(OutputHold, HeldRunRepeatsTheLastSampleOfTheRunBefore) {
    LilvHost host(korvelle::uri, {});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    host.addMidi(0, {0x90, 60, 100});
    for (int i = 0; i < 4; ++i) host.run(256, {});
    const std::vector<float> before = host.output("envelope_out");
    ASSERT_LT(before[before.size() - 256], before.back()) << "the output rises through the run";
    host.saveStateWhile(korvelle::key("nodes"), [&] { host.run(256, {}); });
    const std::vector<float>& out = host.output("envelope_out");
    ASSERT_EQ(out.size(), before.size() + 256);
    for (size_t i = before.size(); i < out.size(); ++i) ASSERT_EQ(out[i], before.back()) << "sample " << i;
}

}  // namespace
