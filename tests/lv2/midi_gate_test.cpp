// Korvelle's MIDI gate follows the keys held, not a count of notes: a note off releases only its own
// (channel, note), a repeated note on is held once, all notes off and an activation release every key.
// Each MIDI session renders as modhost does with a Gate input of 1 while a key is held.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "korvelle_fixture.h"
#include "session.h"
#include "temp_folder_test.h"

namespace {

struct GateCase {
    const char* name;
    std::vector<Session::Midi> midi;
    std::vector<std::pair<int64_t, int64_t>> open;  // [from, to) where a key is held
};

void PrintTo(const GateCase& gateCase, std::ostream* out) {
    *out << gateCase.name;
}

class MidiGate : public TempFolderTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(MidiGate, GateIsOpenWhileAKeyIsHeld) {
    const GateCase& gateCase = GetParam();
    Session session;
    session.uri = korvelle::uri;
    session.library = KORVELLE_PATH;
    session.block = 4096;
    session.length = 60000;
    session.runSizes = {17, 300, 1, 4096, 2000, 64, 999};
    session.controls = {{"Modulation Type", 0.0f}, {"Invert", 0.0f}, {"Amp/Mod", 0.0f}};
    session.midi = gateCase.midi;
    LilvHost host(session.uri, {session.rate, session.block, 0, true});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    session.texts = korvelle::modhostTexts(host);
    const Render plugin = renderPlugin(session, host);

    std::vector<float> gate(static_cast<size_t>(session.length), 0.0f);
    for (const auto& [from, to] : gateCase.open)
        for (int64_t i = from; i < to; ++i) gate[static_cast<size_t>(i)] = 1.0f;
    session.midi.clear();
    session.streams["Gate"] = gate;
    EXPECT_EQ(compareRenders(plugin, renderModhost(session, folder_)), "");
    EXPECT_EQ(plugin.allocations, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MidiGate,
    ::testing::Values(
        GateCase{"NoteOffOfAnotherNote", {{1000, {0x90, 60, 100}}, {8000, {0x80, 61, 0}}, {30000, {0x80, 60, 0}}},
                 {{1000, 30000}}},
        GateCase{"NoteOffOnAnotherChannel",
                 {{1000, {0x90, 60, 100}}, {8000, {0x81, 60, 0}}, {9000, {0x92, 60, 0}}, {30000, {0x80, 60, 0}}},
                 {{1000, 30000}}},
        GateCase{"SameNoteTwiceThenOneOff",
                 {{1000, {0x90, 60, 100}}, {5000, {0x90, 60, 90}}, {20000, {0x80, 60, 0}}},
                 {{1000, 20000}}},
        GateCase{"SameNoteOnTwoChannels",
                 {{1000, {0x90, 60, 100}}, {5000, {0x93, 60, 90}}, {20000, {0x80, 60, 0}}, {40000, {0x83, 60, 0}}},
                 {{1000, 40000}}},
        GateCase{"AllSoundOff", {{1000, {0x90, 60, 100}}, {2000, {0x95, 70, 100}}, {20000, {0xB0, 120, 0}},
                                  {25000, {0x90, 62, 100}}, {40000, {0x80, 62, 0}}},
                 {{1000, 20000}, {25000, 40000}}},
        GateCase{"KeysReleasedInAnotherOrder",
                 {{1000, {0x90, 60, 100}}, {2000, {0x90, 64, 100}}, {3000, {0x90, 67, 100}}, {10000, {0x80, 64, 0}},
                  {11000, {0x90, 60, 0}}, {30000, {0x80, 67, 0}}},
                 {{1000, 30000}}}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

// A key held over a deactivation (a transport stop, a bypass) gets its note off nowhere: the activation
// releases it, and the envelope ends instead of sustaining for ever.
TEST(MidiGateActivation, ActivationReleasesHeldKeys) {
    LilvHost host(korvelle::uri, {});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    host.addMidi(10, {0x90, 60, 100});
    for (int i = 0; i < 20; ++i) host.run(1024, {});
    ASSERT_NEAR(host.output("envelope_out").back(), 0.6f, 1e-6) << "sustained";
    host.deactivate();
    host.activate();
    for (int i = 0; i < 100; ++i) host.run(1024, {});  // longer than the release
    EXPECT_EQ(host.output("envelope_out").back(), 0.0f);
    // A later note off of the released key changes nothing, and a new note plays again.
    host.addMidi(0, {0x80, 60, 0});
    host.addMidi(100, {0x90, 62, 100});
    for (int i = 0; i < 20; ++i) host.run(1024, {});
    EXPECT_NEAR(host.output("envelope_out").back(), 0.6f, 1e-6);
}

}  // namespace
