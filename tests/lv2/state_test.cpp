// State through LV2: a session saved into a folder and restored into a fresh instance plays on as it was;
// presets made from node lists give the audio object their shape; bad state, missing features, odd run
// lengths and unconnected ports are logged and never crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "korvelle_fixture.h"
#include "session.h"
#include "temp_folder_test.h"

namespace {

class Lv2State : public TempFolderTest {
protected:
    static Session gateSession() {
        Session session;
        session.uri = korvelle::uri;
        session.library = KORVELLE_PATH;
        session.length = 40000;
        std::vector<float> gate = noise(session.length, 0.2f, 1.0f, 7);
        for (int64_t i = 0; i < session.length; ++i)
            if ((i / 5000) % 2 == 1) gate[static_cast<size_t>(i)] = 0.0f;
        session.streams["Gate"] = gate;
        session.controls = {{"Invert", 1.0f}};
        return session;
    }
};

TEST_F(Lv2State, KorvelleSessionSavedToAFolderRestoresIntoAFreshInstance) {
    Session session = gateSession();
    std::string savedText;
    {
        LilvHost first(session.uri, {});
        ASSERT_TRUE(first.ready());
        ASSERT_EQ(first.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
        first.setControl("invert", 1.0f);
        first.saveStateTo(folder_ + "/session");
        savedText = korvelle::modhostTexts(first).front().second;
    }
    LilvHost second(session.uri, {});
    ASSERT_TRUE(second.ready());
    ASSERT_TRUE(second.restoreStateFrom(folder_ + "/session"));
    const auto texts = korvelle::modhostTexts(second);
    EXPECT_EQ(texts.front().second, savedText);
    EXPECT_EQ(texts[1].second, "2");
    EXPECT_EQ(texts[2].second, "4");
    EXPECT_EQ(*second.controlAddress("invert"), 1.0f) << "the port value comes back with the state";
    session.texts = texts;
    session.controls = {{"Invert", *second.controlAddress("invert")}};
    EXPECT_EQ(compareRenders(renderPlugin(session, second), renderModhost(session, folder_)), "");
}

// jalv -l restores before it activates: the editor then opens on the restored shape.
TEST_F(Lv2State, KorvelleStateRestoredBeforeActivationGivesTheSameShape) {
    LilvHost after(korvelle::uri, {});
    ASSERT_EQ(after.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    LilvHost::Options options;
    options.activate = false;
    LilvHost before(korvelle::uri, options);
    ASSERT_TRUE(before.ready());
    ASSERT_EQ(before.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    before.activate();
    EXPECT_EQ(korvelle::modhostTexts(before), korvelle::modhostTexts(after));
    Session session = gateSession();
    session.texts = korvelle::modhostTexts(before);
    EXPECT_EQ(compareRenders(renderPlugin(session, before), renderModhost(session, folder_)), "");
}

// The stage text depends on the sample rate: a state saved at one rate gives the text of the other rate
// when restored there, because it is derived again from the nodes.
TEST_F(Lv2State, KorvelleStageTextFollowsTheRateOfTheInstance) {
    std::string at44100, at96000;
    {
        LilvHost host(korvelle::uri, {44100.0, 1024, 0, true});
        ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
        host.saveStateTo(folder_ + "/rate");
        at44100 = korvelle::modhostTexts(host).front().second;
    }
    LilvHost host(korvelle::uri, {96000.0, 1024, 0, true});
    ASSERT_TRUE(host.restoreStateFrom(folder_ + "/rate"));
    at96000 = korvelle::modhostTexts(host).front().second;
    EXPECT_NE(at44100, at96000);
    Session session = gateSession();
    session.rate = 96000.0;
    session.texts = korvelle::modhostTexts(host);
    EXPECT_EQ(compareRenders(renderPlugin(session, host), renderModhost(session, folder_)), "");
}

TEST_F(Lv2State, KorvellePresetsGiveTheirShape) {
    for (const char* preset : {"adsr", "pluck", "swell", "rhythmic_gate"}) {
        SCOPED_TRACE(preset);
        LilvHost host(korvelle::uri, {});
        ASSERT_TRUE(host.ready());
        const std::string before = korvelle::modhostTexts(host).front().second;
        ASSERT_TRUE(host.loadPreset(std::string(korvelle::uri) + "#preset_" + preset));
        Session session = gateSession();
        session.texts = korvelle::modhostTexts(host);
        EXPECT_NE(session.texts.front().second, before);
        const Render plugin = renderPlugin(session, host);
        EXPECT_EQ(compareRenders(plugin, renderModhost(session, folder_)), "");
        const std::vector<float>& out = plugin.channels.front();
        EXPECT_NE(*std::min_element(out.begin(), out.end()), *std::max_element(out.begin(), out.end()));
    }
}

// A stage setting set while running (a host's generic UI sets the parameter) reaches the audio object at
// once, and the headless editor derives the stage text for it on the worker thread.
TEST_F(Lv2State, KorvelleEndStageSetWhileRunningRebuildsTheStageText) {
    LilvHost expected(korvelle::uri, {});
    LilvHost::StateValues shape = korvelle::shapeState();
    shape[korvelle::key("end_seg")].second = korvelle::integer(2);
    ASSERT_EQ(expected.restoreState(shape), LV2_STATE_SUCCESS);

    LilvHost host(korvelle::uri, {});
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    host.run(64, {});
    const std::string before = korvelle::modhostTexts(host).front().second;
    host.addPatchSetInt(10, korvelle::key("end_seg"), 2);
    host.run(64, {});
    host.runWorker();
    host.run(64, {});
    EXPECT_EQ(host.allocations(), 0u);
    const auto texts = korvelle::modhostTexts(host);
    EXPECT_EQ(texts[2].second, "2");
    EXPECT_EQ(host.announced().at(korvelle::key("end_seg")), korvelle::integer(2)) << "hosts are told";
    host.addPatchGet(0);
    host.run(16, {});
    EXPECT_EQ(host.announced().at(korvelle::key("sustain_seg")), korvelle::integer(2));
    // The shape's texts are strings, as their parameters are declared; only a file name is a path.
    EXPECT_EQ(host.announcedTypes().at(korvelle::key("nodes")), LV2_ATOM__String);
    // The audio object's sample rate, sent at activation, is repeated for a UI that asks.
    float rate = 0.0f;
    for (const auto& [id, data] : host.notifications())
        if (id == 0x6E65706Fu && data.size() == sizeof rate) std::memcpy(&rate, data.data(), sizeof rate);
    EXPECT_EQ(rate, 44100.0f);
    EXPECT_NE(texts.front().second, before);
    EXPECT_EQ(texts.front().second, korvelle::modhostTexts(expected).front().second);
}

TEST_F(Lv2State, BadStateValuesAreLoggedAndSkipped) {
    LilvHost host(korvelle::uri, {});
    ASSERT_TRUE(host.ready());
    ASSERT_EQ(host.restoreState(korvelle::shapeState()), LV2_STATE_SUCCESS);
    const auto good = korvelle::modhostTexts(host);
    // Wrong types, a short number, a text without its terminator, and a version from the future.
    int32_t later = 99;
    const LilvHost::StateValues bad = {
        {korvelle::key("nodes"), {LV2_ATOM__Int, korvelle::integer(3)}},
        {korvelle::key("end_seg"), {LV2_ATOM__Int, "\x01"}},
        {korvelle::key("sustain_seg"), {LV2_ATOM__String, "x"}},
        {korvelle::key("file_name"), {LV2_ATOM__String, "cut"}},
        {korvelle::key("stateVersion"), {LV2_ATOM__Int, korvelle::integer(later)}}};
    EXPECT_EQ(host.restoreState(bad), LV2_STATE_SUCCESS);
    EXPECT_NE(host.logText().find("'nodes' is not a text"), std::string::npos) << host.logText();
    EXPECT_NE(host.logText().find("'end_seg' has the wrong type or size"), std::string::npos);
    EXPECT_NE(host.logText().find("later version"), std::string::npos);
    const auto after = korvelle::modhostTexts(host);
    EXPECT_EQ(after.front().second, good.front().second) << "the shape survives a bad state";
    EXPECT_EQ(after[2].second, good[2].second);
    EXPECT_EQ(host.saveState().at(korvelle::key("file_name")).second, std::string("cut") + '\0');
}

// lv2apply's way: no features at all. The block is then the kit's 1024 and a note says so.
TEST_F(Lv2State, SorbelinRunsWithoutAnyFeature) {
    Session session;
    session.uri = "https://morvane.example/lv2/sorbelin";
    session.library = SORBELIN_PATH;
    session.length = 20000;
    session.runSizes = {700, 3000};  // longer runs than the block are split
    session.streams["Input"] = noise(session.length, -1.0f, 1.0f, 9);
    session.controls = {{"On/Off", 1.0f}};
    LilvHost host(session.uri, {44100.0, 0, 0, false});
    ASSERT_TRUE(host.ready());
    EXPECT_EQ(compareRenders(renderPlugin(session, host), renderModhost(session, folder_)), "");
}

TEST_F(Lv2State, OddRunsAndUnconnectedPortsAreLogged) {
    LilvHost host("https://morvane.example/lv2/miravent", {44100.0, 256, 128, true});
    ASSERT_TRUE(host.ready());
    host.disconnect("x_in");
    host.disconnect("rec_indicator");
    host.disconnect("speed");
    std::vector<float> samples(2000, 0.25f);
    host.run(0, {});
    host.run(2000, {{"y_in", samples.data()}});
    host.deactivate();  // what run found is logged here
    EXPECT_NE(host.logText().find("port 'x_in' was not connected during run: it read as its default"),
              std::string::npos)
        << host.logText();
    EXPECT_NE(host.logText().find("run was called with 0 samples"), std::string::npos) << host.logText();
    EXPECT_NE(host.logText().find("more samples than the maximum block length"), std::string::npos);
    EXPECT_EQ(host.output("x_out").size(), 2000u);
    host.activate();
    host.run(64, {});
    EXPECT_EQ(host.allocations(), 0u);
}

// A text parameter takes up to 16384 bytes: one of exactly that size is kept, a byte more is refused and
// logged, and the value before stays.
TEST_F(Lv2State, TextOfExactlyTheRoomIsKept) {
    LilvHost host(korvelle::uri, {});
    ASSERT_TRUE(host.ready());
    const std::string full(16384, 'a');
    host.addPatchSet(0, korvelle::key("file_name"), full, false);
    host.run(64, {});
    host.runWorker();
    EXPECT_EQ(host.saveState().at(korvelle::key("file_name")).second, full + '\0');
    host.addPatchSet(0, korvelle::key("file_name"), full + "b", false);
    host.run(64, {});
    host.deactivate();
    EXPECT_EQ(host.saveState().at(korvelle::key("file_name")).second, full + '\0');
    EXPECT_NE(host.logText().find("a text parameter longer than 16384 bytes was ignored"), std::string::npos)
        << host.logText().substr(0, 2000);
    EXPECT_EQ(host.allocations(), 0u);
}

}  // namespace
