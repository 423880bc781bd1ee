// Miravent's take through LV2: kept in the session's state and restored into a fresh instance, loaded
// from the path parameter and saved by the Save button off the audio thread, and never lost to a
// missing file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "miravent_fixture.h"
#include "session.h"
#include "temp_folder_test.h"

namespace {

using miravent::key;
using miravent::uri;

class MiraventFiles : public TempFolderTest {
protected:
    // Records from moving inputs between two presses of Record.
    static Session recording() {
        Session session;
        session.uri = uri;
        session.library = MIRAVENT_PATH;
        session.length = 50000;
        session.runSizes = {512, 100, 2048};
        session.streams["X In"] = noise(session.length, -1.0f, 1.0f, 11);
        session.streams["Y In"] = noise(session.length, -1.0f, 1.0f, 12);
        session.controls = {{"Loop", 1.0f}};
        session.changes = {
            {1000, "Record", 1.0f}, {2000, "Record", 0.0f}, {40000, "Record", 1.0f}, {41000, "Record", 0.0f}};
        return session;
    }

    // Plays what is loaded, with resting inputs.
    static Session playback() {
        Session session;
        session.uri = uri;
        session.library = MIRAVENT_PATH;
        session.length = 30000;
        session.controls = {{"Loop", 1.0f}};
        return session;
    }

    // Playback in one run of `length` samples.
    static Session playbackRun(int64_t length) {
        Session session = playback();
        session.length = length;
        session.runSizes = {static_cast<uint32_t>(length)};
        return session;
    }

    // The take modhost writes for the recording session.
    std::string modhostTake() {
        Session session = recording();
        session.modhostOptions = {"--at", "45000:message=save:take.qvw"};
        renderModhost(session, folder_);
        return fileBytes(folder_ + "/take.qvw");
    }
};

TEST_F(MiraventFiles, TakeSurvivesSaveAndRestoreOfTheState) {
    const std::string take = modhostTake();
    ASSERT_GT(take.size(), 500u);
    {
        LilvHost first(uri, {});
        ASSERT_TRUE(first.ready());
        const Render recorded = renderPlugin(recording(), first);
        EXPECT_EQ(recorded.allocations, 0u);
        EXPECT_EQ(first.saveState().at(key("data")).second, take) << "the state holds the take itself";
        first.saveStateTo(folder_ + "/session");
    }
    LilvHost second(uri, {});
    ASSERT_TRUE(second.ready());
    ASSERT_TRUE(second.restoreStateFrom(folder_ + "/session"));
    EXPECT_EQ(second.saveState().at(key("data")).second, take);
    Session session = playback();
    const Render played = renderPlugin(session, second);
    session.texts = {{"File Name", "take.qvw"}};
    EXPECT_EQ(compareRenders(played, renderModhost(session, folder_)), "")
        << "the restored take plays as loaded";
}

TEST_F(MiraventFiles, TakeRestoredBeforeActivationIsKept) {
    const std::string take = modhostTake();
    LilvHost::StateValues state;
    {
        LilvHost first(uri, {});
        renderPlugin(recording(), first);
        state = first.saveState();
    }
    LilvHost second(uri, {});
    second.deactivate();
    ASSERT_EQ(second.restoreState(state), LV2_STATE_SUCCESS);
    second.activate();
    EXPECT_EQ(second.saveState().at(key("data")).second, take);
}

TEST_F(MiraventFiles, PathParameterLoadsOffTheAudioThread) {
    modhostTake();
    const std::string path = folder_ + "/take.qvw";
    LilvHost host(uri, {});
    ASSERT_TRUE(host.ready());
    // The file is named in the first run; the worker reads it before the second.
    const Session first = playbackRun(4096);
    host.addPatchSet(100, key("file_name"), path, true);
    renderPlugin(first, host);
    EXPECT_EQ(host.allocations(), 0u) << "naming the file costs run nothing";
    host.runWorker();
    EXPECT_EQ(host.saveState().at(key("file_name")).second, path + '\0');
    Session rest = playback();
    const Render played = renderPlugin(rest, host);
    // The module tells its GUI which file it loaded; a UI hears it on the notify port.
    bool told = false;
    for (const auto& [id, data] : host.notifications())
        told = told || (id == 0x656C6966u && std::string(data.c_str()) == path);  // "file"
    EXPECT_TRUE(told);
    // modhost: the same file named from the start of the second run on.
    Session reference = playback();
    reference.length = first.length + rest.length;
    reference.changes = {};
    reference.modhostOptions = {"--at", std::to_string(first.length) + ":File Name=" + path};
    const Render expected = renderModhost(reference, folder_);
    ASSERT_FALSE(expected.channels.empty());
    for (size_t c = 0; c < played.channels.size(); ++c) {
        const std::vector<float> tail(expected.channels[c].begin() + first.length,
                                      expected.channels[c].end());
        const std::vector<float> ours(played.channels[c].begin() + first.length, played.channels[c].end());
        EXPECT_EQ(ours, tail) << "channel " << c;
    }
    // A host that asks hears the file name as the atom:Path the parameter is declared as.
    host.addPatchGet(0);
    host.run(16, {});
    EXPECT_EQ(host.announcedTypes().at(key("file_name")), LV2_ATOM__Path);
}

TEST_F(MiraventFiles, SaveButtonWritesThePathParametersFile) {
    const std::string take = modhostTake();
    const std::string path = folder_ + "/saved.qvw";
    LilvHost host(uri, {});
    ASSERT_TRUE(host.ready());
    renderPlugin(recording(), host);
    host.addPatchSet(0, key("file_name"), path, true);
    host.run(64, {});
    host.runWorker();  // loads nothing: the file does not exist yet
    host.setControl("save", 1.0f);
    host.run(64, {});
    host.setControl("save", 0.0f);
    host.run(64, {});
    host.runWorker();
    EXPECT_EQ(fileBytes(path), take) << host.logText();
    // A UI's answer to the module's save request, with a path of its own, is written by the worker too.
    const std::string chosen = folder_ + "/chosen.qvw";
    host.addMessage(5, 0x65766173u, chosen);  // "save"
    host.run(64, {});
    EXPECT_TRUE(fileBytes(chosen).empty()) << "nothing is written inside run";
    host.runWorker();
    EXPECT_EQ(fileBytes(chosen), take);
    EXPECT_EQ(host.allocations(), 0u);
}

// A run made while the plug-in saves its state finds the module busy and holds its outputs; the file named
// in that run (the last of two) is loaded all the same, as if named on the first sample of the next run.
TEST_F(MiraventFiles, PathNamedInAHeldRunStillLoads) {
    modhostTake();
    const std::string path = folder_ + "/take.qvw";
    const std::string superseded = folder_ + "/superseded.qvw";
    LilvHost host(uri, {});
    ASSERT_TRUE(host.ready());
    const Session lead = playbackRun(4096);
    renderPlugin(lead, host);
    host.addPatchSet(10, key("file_name"), superseded, true);
    host.addPatchSet(30, key("file_name"), path, true);
    const size_t beforeHeld = host.output("x_out").size();
    host.saveStateWhile(key("file_name"), [&] { host.run(64, {}); });
    ASSERT_EQ(host.output("x_out").size(), beforeHeld + 64) << "the held run was made";
    renderPlugin(lead, host);  // takes the file name and hands it to the worker
    host.runWorker();
    EXPECT_EQ(host.saveState().at(key("file_name")).second, path + '\0');
    Session rest = playback();
    Render played = renderPlugin(rest, host);
    EXPECT_EQ(host.allocations(), 0u);
    host.deactivate();
    EXPECT_EQ(host.logText().find("superseded"), std::string::npos) << "only the last name is read";
    for (std::vector<float>& channel : played.channels)
        channel.erase(channel.begin() + static_cast<std::ptrdiff_t>(beforeHeld),
                      channel.begin() + static_cast<std::ptrdiff_t>(beforeHeld + 64));
    // modhost: the file named after the two played leads, with no held run.
    Session reference = playback();
    reference.length = 2 * lead.length + rest.length;
    reference.modhostOptions = {"--at", std::to_string(2 * lead.length) + ":File Name=" + path};
    EXPECT_EQ(compareRenders(played, renderModhost(reference, folder_)), "");
}

// A UI's answer to a save request in a held run is still written by the worker; a message that cannot wait
// for the module is dropped and logged.
TEST_F(MiraventFiles, SaveAnswerInAHeldRunIsStillWritten) {
    const std::string take = modhostTake();
    const std::string chosen = folder_ + "/chosen.qvw";
    LilvHost host(uri, {});
    ASSERT_TRUE(host.ready());
    renderPlugin(recording(), host);
    host.addMessage(5, 0x65766173u, chosen);  // "save"
    host.addMessage(9, 0x676E6970u, "1");     // "ping": any other message, for the module at once
    host.saveStateWhile(key("file_name"), [&] { host.run(64, {}); });
    host.run(64, {});
    EXPECT_TRUE(fileBytes(chosen).empty()) << "nothing is written inside run";
    host.runWorker();
    EXPECT_EQ(fileBytes(chosen), take);
    host.deactivate();
    EXPECT_NE(host.logText().find("1 message from a UI arrived while the plug-in was busy"),
              std::string::npos)
        << host.logText();
}

TEST_F(MiraventFiles, MissingFileNamedInTheSessionKeepsTheTake) {
    const std::string take = modhostTake();
    LilvHost::StateValues state;
    {
        LilvHost first(uri, {});
        renderPlugin(recording(), first);
        state = first.saveState();
    }
    const std::string missing = folder_ + "/gone/take.qvw";
    state[key("file_name")] = {LV2_ATOM__Path, missing + '\0'};
    LilvHost second(uri, {});
    ASSERT_EQ(second.restoreState(state), LV2_STATE_SUCCESS);
    EXPECT_EQ(second.saveState().at(key("data")).second, take);

    // Without a take in the state the named file is read, and a missing one is logged.
    state.erase(key("data"));
    LilvHost third(uri, {});
    ASSERT_EQ(third.restoreState(state), LV2_STATE_SUCCESS);
    EXPECT_NE(third.logText().find("cannot read the file '" + missing + "'"), std::string::npos)
        << third.logText();
}

TEST_F(MiraventFiles, WithoutAWorkerTheFileWaitsAndIsLogged) {
    modhostTake();
    LilvHost host(uri, {44100.0, 1024, 0, true, false});
    ASSERT_TRUE(host.ready());
    host.addPatchSet(0, key("file_name"), folder_ + "/take.qvw", true);
    host.run(64, {});
    host.deactivate();
    EXPECT_NE(host.logText().find("offers no worker"), std::string::npos) << host.logText();
}

// What a host that springs a trigger port back sends for one press of Save: 1, then 0 on a later run.
// The press saves once, on the release; holding the button, or runs after it, save nothing more.
TEST_F(MiraventFiles, OnePressOfSaveSavesOnce) {
    const std::string path = folder_ + "/pressed.qvw";
    LilvHost host(uri, {});
    ASSERT_TRUE(host.ready());
    renderPlugin(recording(), host);
    host.addPatchSet(0, key("file_name"), path, true);
    host.run(64, {});
    host.runWorker();
    const auto runs = [&](int count) {
        for (int i = 0; i < count; ++i) {
            host.run(64, {});
            host.runWorker();
        }
    };
    host.setControl("save", 1.0f);
    runs(5);
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing happens while the button is down";
    host.setControl("save", 0.0f);
    runs(1);
    ASSERT_TRUE(std::filesystem::exists(path)) << host.logText();
    std::filesystem::remove(path);
    runs(5);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the press acted once";
}

}  // namespace
