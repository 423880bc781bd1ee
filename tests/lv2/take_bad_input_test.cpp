// Bad input around Miravent's take: a take cut short in the state, a version mark of the wrong kind,
// a folder named as the pattern file, a save into a folder that does not exist. Each is logged through
// the host's log, and the take the instance holds is never lost.
#include <gtest/gtest.h>

#include <string>

#include "session.h"
#include "temp_folder_test.h"

namespace {

const char* uri = "https://morvane.example/lv2/miravent";

std::string key(const char* name) {
    return std::string(uri) + "#" + name;
}

class TakeBadInput : public TempFolderTest {
protected:
    // A take recorded from moving inputs, and the state that holds it.
    static LilvHost::StateValues recordedState(LilvHost& host) {
        Session session;
        session.uri = uri;
        session.length = 20000;
        session.runSizes = {300, 1024};
        session.streams["X In"] = noise(session.length, -1.0f, 1.0f, 31);
        session.streams["Y In"] = noise(session.length, -1.0f, 1.0f, 32);
        session.changes = {
            {500, "Record", 1.0f}, {800, "Record", 0.0f}, {15000, "Record", 1.0f}, {15300, "Record", 0.0f}};
        renderPlugin(session, host);
        return host.saveState();
    }

    static std::string take(LilvHost& host) { return host.saveState().at(key("data")).second; }
};

TEST_F(TakeBadInput, TakeCutShortInTheStateRestoresItsWholePoints) {
    LilvHost first(uri, {});
    ASSERT_TRUE(first.ready());
    LilvHost::StateValues state = recordedState(first);
    const std::string whole = state.at(key("data")).second;
    ASSERT_GT(whole.size(), 100u);
    // Cut inside a point, then inside the header: each is logged and plays what it holds.
    const struct {
        size_t bytes;
        size_t kept;
    } cuts[] = {{whole.size() - 3, (whole.size() - 3) / 4 * 4}, {5, 0}};
    for (const auto& cut : cuts) {
        state[key("data")].second = whole.substr(0, cut.bytes);
        LilvHost second(uri, {});
        ASSERT_EQ(second.restoreState(state), LV2_STATE_SUCCESS);
        EXPECT_NE(
            second.logText().find("the state's take is cut short (" + std::to_string(cut.bytes) + " bytes)"),
            std::string::npos)
            << second.logText();
        second.run(4096, {});
        if (cut.kept > 0) {
            EXPECT_EQ(take(second), whole.substr(0, cut.kept));
        }
    }
}

TEST_F(TakeBadInput, VersionMarkOfTheWrongKindIsLoggedAndTheTakeRestored) {
    LilvHost first(uri, {});
    LilvHost::StateValues state = recordedState(first);
    state[key("stateVersion")] = {LV2_ATOM__String, "2"};
    LilvHost second(uri, {});
    ASSERT_EQ(second.restoreState(state), LV2_STATE_SUCCESS);
    EXPECT_NE(second.logText().find("version mark is not a number"), std::string::npos) << second.logText();
    EXPECT_EQ(take(second), state.at(key("data")).second);
}

TEST_F(TakeBadInput, FolderNamedAsThePatternFileKeepsTheTake) {
    LilvHost host(uri, {});
    ASSERT_TRUE(host.ready());
    const std::string recorded = recordedState(host).at(key("data")).second;
    // Chosen while running: the worker refuses it.
    host.addPatchSet(0, key("file_name"), folder_, true);
    host.run(64, {});
    host.runWorker();
    host.run(64, {});
    EXPECT_NE(host.logText().find("cannot read the file '" + folder_ + "': it is not a file"),
              std::string::npos)
        << host.logText();
    EXPECT_EQ(take(host), recorded);

    // Named by an older session without a take of its own: logged, and the instance stays usable.
    LilvHost::StateValues session = {{key("file_name"), {LV2_ATOM__Path, folder_ + '\0'}}};
    LilvHost fresh(uri, {});
    ASSERT_EQ(fresh.restoreState(session), LV2_STATE_SUCCESS);
    EXPECT_NE(fresh.logText().find("it is not a file"), std::string::npos) << fresh.logText();
    fresh.run(256, {});
}

TEST_F(TakeBadInput, SaveIntoAMissingFolderIsLoggedAndKeepsTheTake) {
    LilvHost host(uri, {});
    ASSERT_TRUE(host.ready());
    const std::string recorded = recordedState(host).at(key("data")).second;
    host.addPatchSet(0, key("file_name"), folder_ + "/missing/take.qvw", true);
    host.run(64, {});
    host.runWorker();
    host.setControl("save", 1.0f);
    host.run(64, {});
    host.setControl("save", 0.0f);
    host.run(64, {});
    host.runWorker();
    EXPECT_NE(host.logText().find("saving the file failed: No such file or directory"), std::string::npos)
        << host.logText();
    EXPECT_EQ(take(host), recorded);
}

TEST_F(TakeBadInput, OddRunsAndUnconnectedPortsKeepTheTake) {
    LilvHost host(uri, {44100.0, 256, 128, true});
    ASSERT_TRUE(host.ready());
    const std::string recorded = recordedState(host).at(key("data")).second;
    host.disconnect("x_in");
    host.disconnect("x_out");
    host.run(0, {});
    host.run(3000, {});  // more than the 256 the host promised
    host.deactivate();
    EXPECT_NE(host.logText().find("run was called with 0 samples"), std::string::npos) << host.logText();
    EXPECT_NE(host.logText().find("more samples than the maximum block length"), std::string::npos);
    EXPECT_NE(host.logText().find("was not connected during run"), std::string::npos);
    EXPECT_EQ(take(host), recorded);
}

}  // namespace
