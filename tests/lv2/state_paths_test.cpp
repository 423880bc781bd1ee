// The file a Miravent session names: a session reads and saves only files inside its own folder (files
// the host linked there from elsewhere included), never one a crafted name reaches outside it; and a file
// it may read that is empty or cannot be read leaves the take as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "miravent_fixture.h"
#include "session.h"
#include "temp_folder_test.h"

namespace {

using miravent::key;
using miravent::uri;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class StatePaths : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        ASSERT_EQ(std::system(("mkdir -p '" + folder_ + "/session/sub' '" + folder_ + "/outside'").c_str()), 0);
        session_ = folder_ + "/session";
        // Two takes told apart by their bytes: one recorded here, the other its first half.
        LilvHost host(uri, {});
        ASSERT_TRUE(host.ready());
        Session recording;
        recording.uri = uri;
        recording.length = 20000;
        recording.streams["X In"] = noise(recording.length, -1.0f, 1.0f, 51);
        recording.streams["Y In"] = noise(recording.length, -1.0f, 1.0f, 52);
        recording.changes = {{500, "Record", 1.0f}, {800, "Record", 0.0f}, {15000, "Record", 1.0f},
                             {15300, "Record", 0.0f}};
        renderPlugin(recording, host);
        held_ = host.saveState();
        take_ = held_.at(key("data")).second;
        ASSERT_GT(take_.size(), 200u);
        other_ = take_.substr(0, 8 + (take_.size() - 8) / 8 * 4);
    }

    // A state folder whose file name is `node` (a Turtle term), with no take of its own.
    void writeState(const std::string& node) {
        std::ofstream(session_ + "/state.ttl")
            << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
               "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n\n"
               "<>\n    a pset:Preset ;\n    lv2:appliesTo <"
            << uri << "> ;\n    state:state [\n        <" << uri << "#file_name> " << node << "\n    ] .\n";
    }

    // An instance holding the recorded take, then restored from the state folder.
    std::unique_ptr<LilvHost> restored() {
        auto host = std::make_unique<LilvHost>(uri, LilvHost::Options{});
        EXPECT_EQ(host->restoreState(held_), LV2_STATE_SUCCESS);
        host->run(256, {});
        EXPECT_TRUE(host->restoreStateFrom(session_));
        host->run(256, {});
        return host;
    }

    static void pressSave(LilvHost& host) {
        host.setControl("save", 1.0f);
        host.run(64, {});
        host.setControl("save", 0.0f);
        host.run(64, {});
        host.runWorker();
    }

    std::string session_;
    LilvHost::StateValues held_;
    std::string take_, other_;
};

struct NameCase {
    const char* name;
    const char* node;  // the file name in the state; {} stands for the test's folder
    bool read;
};

void PrintTo(const NameCase& nameCase, std::ostream* out) {
    *out << nameCase.name;
}

class StateFileNames : public StatePaths, public ::testing::WithParamInterface<NameCase> {};

TEST_P(StateFileNames, OnlyAFileInsideTheSessionsFolderIsRead) {
    const NameCase& c = GetParam();
    writeFile(folder_ + "/outside/take.qvw", other_);
    writeFile(session_ + "/take.qvw", other_);
    writeFile(session_ + "/sub/take.qvw", other_);
    std::string node = c.node;
    const size_t at = node.find("{}");
    if (at != std::string::npos) node.replace(at, 2, folder_);
    writeState(node);
    const auto host = restored();
    EXPECT_EQ(host->saveState().at(key("data")).second, c.read ? other_ : take_) << host->logText();
    EXPECT_EQ(host->logText().find("outside the session's folder") != std::string::npos, !c.read)
        << host->logText();
    if (!c.read) {
        // Nor does a Save press write there: the name is gone from the session.
        EXPECT_EQ(host->saveState().at(key("file_name")).second, std::string(1, '\0'));
        pressSave(*host);
        EXPECT_EQ(fileBytes(folder_ + "/outside/take.qvw"), other_);
        EXPECT_NE(host->logText().find("Save needs a file"), std::string::npos) << host->logText();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, StateFileNames,
    ::testing::Values(NameCase{"Inside", "<take.qvw>", true}, NameCase{"InASubfolder", "<sub/take.qvw>", true},
                      NameCase{"BackInside", "<sub/../take.qvw>", true},
                      NameCase{"UpAndOut", "<../outside/take.qvw>", false},
                      NameCase{"FullNameOutside", "<file://{}/outside/take.qvw>", false},
                      NameCase{"PathTextUpAndOut", "\"../outside/take.qvw\"^^atom:Path", false},
                      NameCase{"StringUpAndOut", "\"../outside/take.qvw\"", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// A file chosen elsewhere is linked into the session's folder by the host that saves it: the session
// reads it again through the link, and Save writes there.
TEST_F(StatePaths, FileLinkedIntoTheFolderIsReadAndSaved) {
    const std::string chosen = folder_ + "/outside/chosen.qvw";
    writeFile(chosen, other_);
    {
        LilvHost first(uri, {});
        first.addPatchSet(0, key("file_name"), chosen, true);
        first.run(64, {});
        first.runWorker();
        first.saveStateTo(session_);
    }
    struct stat link {};
    ASSERT_EQ(lstat((session_ + "/chosen.qvw").c_str(), &link), 0) << "the host linked the file in";
    ASSERT_TRUE(S_ISLNK(link.st_mode));
    writeState("<chosen.qvw>");  // the same state without its take: the file is read
    auto host = restored();
    EXPECT_EQ(host->saveState().at(key("data")).second, other_) << host->logText();
    // Record over it and save: the file chosen elsewhere gets the new take.
    Session again;
    again.uri = uri;
    again.length = 20000;
    again.streams["X In"] = noise(again.length, -1.0f, 1.0f, 53);
    again.streams["Y In"] = noise(again.length, -1.0f, 1.0f, 54);
    again.changes = {{500, "Record", 1.0f}, {800, "Record", 0.0f}, {9000, "Record", 1.0f}, {9300, "Record", 0.0f}};
    renderPlugin(again, *host);
    pressSave(*host);
    EXPECT_EQ(fileBytes(chosen), host->saveState().at(key("data")).second) << host->logText();
}

// A file the session may read that gives no take (empty, or a read that fails with an I/O error) is
// logged and leaves the take the instance holds, named by a state or chosen while running.
TEST_F(StatePaths, EmptyOrUnreadableFileKeepsTheTake) {
    writeFile(session_ + "/empty.qvw", "");
    // Reading this process's memory from address 0 fails with EIO.
    ASSERT_EQ(symlink("/proc/self/mem", (session_ + "/failing.qvw").c_str()), 0);
    const struct {
        const char* file;
        const char* reason;
    } files[] = {{"empty.qvw", "it is empty"}, {"failing.qvw", "Input/output error"}};
    for (const auto& f : files) {
        const std::string path = session_ + "/" + f.file;
        const std::string logged = "cannot read the file '" + path + "': " + f.reason;
        writeState("<" + std::string(f.file) + ">");
        const auto host = restored();
        EXPECT_NE(host->logText().find(logged), std::string::npos) << host->logText();
        EXPECT_EQ(host->saveState().at(key("data")).second, take_) << f.file;

        LilvHost running(uri, {});
        ASSERT_EQ(running.restoreState(held_), LV2_STATE_SUCCESS);
        running.addPatchSet(0, key("file_name"), path, true);
        running.run(64, {});
        running.runWorker();
        running.run(64, {});
        EXPECT_NE(running.logText().find(logged), std::string::npos) << running.logText();
        EXPECT_EQ(running.saveState().at(key("data")).second, take_) << f.file;
    }
}

// The module takes a file name into 300 bytes, the NUL included: a name of 299 characters is read, one
// of 300 is answered as no name (cut, it would name the first file here) and the take stays.
TEST_F(StatePaths, FileNameThatFillsTheModulesBufferIsNotCut) {
    constexpr size_t room = 300;
    std::string deep = folder_;
    while (deep.size() + 100 < room) {
        deep += "/" + std::string(60, 'd');
        ASSERT_EQ(std::system(("mkdir -p '" + deep + "'").c_str()), 0);
    }
    const std::string fits = deep + "/" + std::string(room - 1 - deep.size() - 1, 'f');
    ASSERT_EQ(fits.size(), room - 1);
    writeFile(fits, other_);
    writeFile(fits + "x", other_);
    for (const auto& [path, read] : {std::pair{fits, true}, std::pair{fits + "x", false}}) {
        LilvHost host(uri, {});
        ASSERT_EQ(host.restoreState(held_), LV2_STATE_SUCCESS);
        host.addPatchSet(0, key("file_name"), path, true);
        host.run(64, {});
        host.runWorker();
        host.run(64, {});
        EXPECT_EQ(host.saveState().at(key("data")).second == other_, read) << path.size() << " characters";
    }
}

}  // namespace
