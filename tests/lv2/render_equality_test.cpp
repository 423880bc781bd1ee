// Each plug-in, driven through LV2 as a DAW drives it, renders every sample modhost renders for the same
// session, whatever lengths the host's runs have; and its run neither allocates nor locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "korvelle_fixture.h"
#include "session.h"
#include "temp_folder_test.h"

namespace {

const char* sorbelinUri = "https://morvane.example/lv2/sorbelin";
const char* korvelleUri = "https://quorvanta.example/lv2/korvelle";
const char* miraventUri = "https://morvane.example/lv2/miravent";

class RenderEquality : public TempFolderTest, public ::testing::WithParamInterface<std::vector<uint32_t>> {
protected:
    void expectEqual(const Session& session, LilvHost& host) {
        const Render plugin = renderPlugin(session, host);
        const Render reference = renderModhost(session, folder_);
        EXPECT_EQ(compareRenders(plugin, reference), "");
        // A session that leaves an output flat would compare nothing.
        for (const std::vector<float>& channel : plugin.channels) {
            ASSERT_FALSE(channel.empty());
            EXPECT_NE(*std::min_element(channel.begin(), channel.end()),
                      *std::max_element(channel.begin(), channel.end()));
        }
        EXPECT_EQ(plugin.allocations, 0u) << "allocator calls inside run";
        EXPECT_EQ(plugin.locks, 0u) << "lock calls inside run";
    }
};

// A Korvelle session of `length` samples at the test's run lengths, the switches at 0.
Session korvelleSession(int64_t length, const std::vector<uint32_t>& runSizes) {
    Session session;
    session.uri = korvelleUri;
    session.library = KORVELLE_PATH;
    session.block = 4096;
    session.length = length;
    session.runSizes = runSizes;
    session.controls = {{"Modulation Type", 0.0f}, {"Invert", 0.0f}, {"Amp/Mod", 0.0f}};
    return session;
}

// Run lengths a DAW may use: single samples, the whole block, and a mix that cuts blocks anywhere.
INSTANTIATE_TEST_SUITE_P(RunLengths, RenderEquality,
                         ::testing::Values(std::vector<uint32_t>{4096}, std::vector<uint32_t>{1},
                                           std::vector<uint32_t>{17, 300, 1, 4096, 2000, 64, 999}));

TEST_P(RenderEquality, SorbelinIsTheModhostRender) {
    Session session;
    session.uri = sorbelinUri;
    session.library = SORBELIN_PATH;
    session.block = 4096;
    session.length = 60000;
    session.runSizes = GetParam();
    session.streams["Input"] = noise(session.length, -0.8f, 0.8f, 1);
    session.controls = {{"On/Off", 0.0f}};
    session.changes = {{12000, "On/Off", 1.0f}, {41000, "On/Off", 0.0f}, {50001, "On/Off", 1.0f}};
    LilvHost host(session.uri, {session.rate, session.block, 0, true});
    ASSERT_TRUE(host.ready());
    expectEqual(session, host);
}

// An envelope with a shape restored from state: rising, falling and held stages, the modulation on a
// stage, gates that open with a varying level and close to exactly 0.
TEST_P(RenderEquality, KorvelleIsTheModhostRender) {
    Session session = korvelleSession(90000, GetParam());
    std::vector<float> gate = noise(session.length, 0.5f, 1.0f, 2);
    for (int64_t i = 0; i < session.length; ++i)
        if ((i / 6000) % 2 == 1) gate[static_cast<size_t>(i)] = 0.0f;
    session.streams["Gate"] = gate;
    session.streams["Modulation"] = noise(session.length, -0.5f, 0.5f, 3);
    session.changes = {{30000, "Invert", 1.0f}, {61000, "Modulation Type", 1.0f}};

    LilvHost host(session.uri, {session.rate, session.block, 0, true});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    session.texts = korvelle::modhostTexts(host);
    ASSERT_FALSE(session.texts.front().second.empty());
    expectEqual(session, host);
}

// MIDI notes hold the gate open from the note on to the last note off, with the Gate input at 0: the same
// render as modhost's with a gate of 1 while a note is held.
TEST_P(RenderEquality, KorvelleMidiGateIsTheModhostGate) {
    Session session = korvelleSession(80000, GetParam());
    session.midi = {{1000, {0x90, 60, 100}}, {20000, {0x80, 60, 0}}, {30001, {0x90, 62, 90}},
                    {31000, {0x90, 64, 90}}, {40000, {0x80, 62, 0}}, {50000, {0x90, 64, 0}},
                    {60000, {0x91, 65, 1}},  {70000, {0xB1, 123, 0}}};
    std::vector<float> gate(static_cast<size_t>(session.length), 0.0f);
    for (int64_t i = 0; i < session.length; ++i)
        if ((i >= 1000 && i < 20000) || (i >= 30001 && i < 50000) || (i >= 60000 && i < 70000))
            gate[static_cast<size_t>(i)] = 1.0f;
    LilvHost host(session.uri, {session.rate, session.block, 0, true});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    session.texts = korvelle::modhostTexts(host);
    const Render plugin = renderPlugin(session, host);
    session.streams["Gate"] = gate;
    session.midi.clear();
    EXPECT_EQ(compareRenders(plugin, renderModhost(session, folder_)), "");
    EXPECT_EQ(plugin.allocations, 0u);
}

// A parameter set by the host lands on its frame inside a run, as a pin change at that sample in modhost.
TEST_P(RenderEquality, KorvelleParameterLandsOnItsFrame) {
    Session session = korvelleSession(60000, GetParam());
    std::vector<float> gate = noise(session.length, 0.5f, 1.0f, 31);
    for (int64_t i = 20000; i < 30000; ++i) gate[static_cast<size_t>(i)] = 0.0f;
    session.streams["Gate"] = gate;
    session.parameters = {{12345, korvelle::key("sustain_seg"), 1}, {40001, korvelle::key("sustain_seg"), 3}};
    session.modhostOptions = {"--at", "12345:Sustain Seg=1", "--at", "40001:Sustain Seg=3"};
    LilvHost host(session.uri, {session.rate, session.block, 0, true});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    session.texts = korvelle::modhostTexts(host);
    expectEqual(session, host);
}

// The event ports are optional: a host with audio and control ports only (lv2apply) plays the same
// envelope, and the ports it leaves out are not reported as missing.
TEST_P(RenderEquality, KorvelleWithoutEventPortsIsTheModhostRender) {
    Session session = korvelleSession(40000, GetParam());
    std::vector<float> gate = noise(session.length, 0.5f, 1.0f, 41);
    for (int64_t i = 15000; i < 25000; ++i) gate[static_cast<size_t>(i)] = 0.0f;
    session.streams["Gate"] = gate;
    LilvHost host(session.uri, {session.rate, session.block, 0, true});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    session.texts = korvelle::modhostTexts(host);
    host.disconnect("control");
    host.disconnect("notify");
    expectEqual(session, host);
    host.deactivate();  // what run found is logged here
    EXPECT_EQ(host.logText().find("not connected"), std::string::npos) << host.logText();
}

// Record a take from moving inputs at the host's tempo, stop, play it back in a loop at another speed.
TEST_P(RenderEquality, MiraventIsTheModhostRender) {
    Session session;
    session.uri = miraventUri;
    session.library = MIRAVENT_PATH;
    session.block = 4096;
    session.length = 150000;
    session.runSizes = GetParam();
    session.tempo = 100.0;
    session.streams["X In"] = noise(session.length, -1.0f, 1.0f, 4);
    session.streams["Y In"] = noise(session.length, 0.0f, 1.0f, 5);
    session.controls = {
        {"Record", 0.0f}, {"Play", 0.0f}, {"Speed", 5.0f}, {"Loop", 1.0f}, {"End Adj", 10.0f}};
    session.changes = {{1000, "Record", 1.0f},  {2000, "Record", 0.0f},     {60000, "Record", 1.0f},
                       {61000, "Record", 0.0f}, {70000, "Play", 1.0f},      {71000, "Play", 0.0f},
                       {90000, "Speed", 7.5f},  {120000, "Start Adj", 2.0f}};
    LilvHost host(session.uri, {session.rate, session.block, 0, true});
    ASSERT_TRUE(host.ready());
    expectEqual(session, host);
}

}  // namespace
