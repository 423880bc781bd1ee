// A run that finds the module busy (a state save or the worker has it) holds Korvelle's output, but the
// events of that run still count: the gate ends where the notes left it, and the last value set for a
// parameter is taken, from the first sample of the next run the module plays, as if they came on it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "korvelle_fixture.h"
#include "session.h"

namespace {

constexpr uint32_t runLength = 256;
constexpr size_t heldRun = 160;   // well into the sustain
constexpr size_t runCount = 420;  // the release (1.3 s) ends before the last run

struct HostRun {
    std::vector<Session::Midi> midi;                // frames inside the run
    std::vector<Session::IntParameter> parameters;  // patch:Set, frames inside the run
    bool held = false;                              // played while the plug-in saves its state
};

// Korvelle's output over the runs, without the samples of held runs.
std::vector<float> playKorvelle(const std::vector<HostRun>& runs) {
    LilvHost host(korvelle::uri, {});
    EXPECT_TRUE(host.ready());
    EXPECT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    std::vector<float> played;
    for (const HostRun& run : runs) {
        for (const Session::Midi& midi : run.midi)
            host.addMidi(static_cast<uint32_t>(midi.sample), midi.bytes);
        for (const Session::IntParameter& p : run.parameters)
            host.addPatchSetInt(static_cast<uint32_t>(p.sample), p.key, p.value);
        const size_t before = host.output("envelope_out").size();
        if (run.held)
            host.saveStateWhile(korvelle::key("nodes"), [&] { host.run(runLength, {}); });
        else
            host.run(runLength, {});
        const std::vector<float>& out = host.output("envelope_out");
        EXPECT_EQ(out.size(), before + runLength) << "the run was made";
        if (!run.held) {
            played.insert(played.end(), out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
            continue;
        }
        size_t moved = 0;
        for (size_t i = before; i < out.size(); ++i) moved += out[i] != out[before - 1] ? 1 : 0;
        EXPECT_EQ(moved, 0u) << "a held run repeats the last output";
    }
    EXPECT_EQ(host.allocations(), 0u);
    EXPECT_EQ(host.locks(), 0u);
    return played;
}

struct HeldEvents {
    const char* name;
    std::vector<Session::Midi> first;               // in the first run
    std::vector<Session::Midi> midi;                // in the held run
    std::vector<Session::IntParameter> parameters;  // in the held run
    float last;  // where the output ends: 0 released, 0.6 sustained at stage 2
};

void PrintTo(const HeldEvents& events, std::ostream* out) {
    *out << events.name;
}

class HeldRun : public ::testing::TestWithParam<HeldEvents> {};

TEST_P(HeldRun, EventsOfAHeldRunActOnTheNextRunsFirstSample) {
    const HeldEvents& events = GetParam();
    std::vector<HostRun> held(runCount);
    held[0].midi = events.first;
    held[heldRun] = {events.midi, events.parameters, true};
    // The same events on frame 0 of the run after, with no held run in between.
    std::vector<HostRun> reference(runCount - 1);
    reference[0].midi = events.first;
    for (const Session::Midi& midi : events.midi) reference[heldRun].midi.push_back({0, midi.bytes});
    for (const Session::IntParameter& p : events.parameters)
        reference[heldRun].parameters.push_back({0, p.key, p.value});

    const std::vector<float> played = playKorvelle(held);
    const std::vector<float> expected = playKorvelle(reference);
    ASSERT_EQ(played.size(), expected.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], expected[i])
            << "sample " << i << " (after the held run from " << heldRun * runLength << ")";
    EXPECT_NEAR(played.back(), events.last, 1e-6);
}

const std::vector<Session::Midi> oneNote = {{10, {0x90, 60, 100}}};
const std::vector<Session::Midi> twoNotes = {{10, {0x90, 60, 100}}, {20, {0x90, 64, 100}}};

INSTANTIATE_TEST_SUITE_P(
    Events, HeldRun,
    ::testing::Values(
        HeldEvents{"NoteOff", oneNote, {{100, {0x80, 60, 0}}}, {}, 0.0f},
        HeldEvents{"NoteOnAsNoteOff", oneNote, {{100, {0x90, 60, 0}}}, {}, 0.0f},
        HeldEvents{"NoteOn", {}, {{100, {0x90, 60, 100}}}, {}, 0.6f},
        HeldEvents{"OneOfTwoNotesOff", twoNotes, {{50, {0x80, 60, 0}}}, {}, 0.6f},
        HeldEvents{"NoteOffOfAnotherKey", oneNote, {{50, {0x81, 60, 0}}}, {}, 0.6f},
        HeldEvents{"AllNotesOff", twoNotes, {{50, {0xB0, 123, 0}}}, {}, 0.0f},
        // Off and on again inside the held run: the gate ends open, with no new attack.
        HeldEvents{"OffThenOn", oneNote, {{50, {0x80, 60, 0}}, {120, {0x90, 62, 90}}}, {}, 0.6f},
        // The last of two sets: the envelope goes on to stage 3 and holds its end.
        HeldEvents{"SustainStageSet",
                   oneNote,
                   {},
                   {{40, korvelle::key("sustain_seg"), 1}, {90, korvelle::key("sustain_seg"), 3}},
                   0.2f}),
    [](const ::testing::TestParamInfo<HeldEvents>& info) { return std::string(info.param.name); });

// A parameter set in a held run acts once, on the next run: a value the user sets after it stays.
TEST(HeldRunSet, ActsOnceAndALaterValueStays) {
    LilvHost host(korvelle::uri, {});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    host.run(runLength, {});
    host.addPatchSetInt(10, korvelle::key("sustain_seg"), 1);
    host.saveStateWhile(korvelle::key("nodes"), [&] { host.run(runLength, {}); });
    host.run(runLength, {});
    host.addPatchSetInt(20, korvelle::key("sustain_seg"), 3);
    for (int i = 0; i < 4; ++i) host.run(runLength, {});
    const std::string held = host.saveState().at(korvelle::key("sustain_seg")).second;
    EXPECT_EQ(held, korvelle::integer(3));
    EXPECT_EQ(host.allocations(), 0u);
}

}  // namespace
