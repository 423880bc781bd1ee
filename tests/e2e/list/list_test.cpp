// modhost list and modules given by name: the folders given, MODHOST_PATH, beside modhost; what a name
// finds and what it does not.
#include <gmock/gmock.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "modhost_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A folder "mods" with Korvelle and a file that is no library, a folder "more" with Miravent, and
// MODHOST_PATH naming "more" and a folder that does not exist.
class ListTest : public ModhostTest {
protected:
    // The base class goes first, and TearDown runs in the reverse order. The tests pass relative
    // names such as "mods" to modhost, which works because it runs in the folder that path()
    // builds on.
    void SetUp() override {
        ModhostTest::SetUp();
        std::filesystem::create_directory(path("mods"));
        std::filesystem::create_directory(path("more"));
        // Links avoid copying the libraries, and the name of the link is the name a module is
        // found by.
        std::filesystem::create_symlink(KORVELLE_PATH, path("mods/Korvelle.so"));
        std::filesystem::create_symlink(MIRAVENT_PATH, path("more/Miravent.so"));
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before modhost looks at the file.
        std::ofstream(path("mods/broken.so")) << "no library\n";
        // The final 1 replaces a value already set in the environment, so the outcome does not
        // depend on the machine.
        setenv("MODHOST_PATH", (path("more") + ":/no/such/folder").c_str(), 1);
    }
    void TearDown() override {
        // The variable belongs to the whole test process and would otherwise reach tests that run
        // later in it.
        unsetenv("MODHOST_PATH");
        ModhostTest::TearDown();
    }
};

TEST_F(ListTest, ListsTheFoldersGivenThenModhostPath) {
    const ModhostResult result = run({"list", "mods"});
    // A file that does not load and an unreadable MODHOST_PATH folder only give notes; the status
    // stays 0.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("name      kinds      file\n"));
    EXPECT_THAT(result.out, HasSubstr("Korvelle  audio+gui  mods/Korvelle.so\n"));
    EXPECT_THAT(result.out, HasSubstr("Miravent  audio+gui  " + path("more") + "/Miravent.so\n"));
    // Both paths are in one output, so the smaller offset shows that given folders are listed
    // first.
    EXPECT_LT(result.out.find("mods/Korvelle.so"), result.out.find("more/Miravent.so"));
    EXPECT_THAT(result.err, HasSubstr("note: skipped cannot load 'mods/broken.so'"));
    EXPECT_THAT(result.err, HasSubstr("note: MODHOST_PATH folder '/no/such/folder' cannot be read"));

    const ModhostResult json = run({"list", "mods", "--json"});
    EXPECT_EQ(json.status, 0);
    const nlohmann::json listed = nlohmann::json::parse(json.out);
    ASSERT_TRUE(listed.is_array());
    // The file is shown as the folder was given, here relative, and "from" tells which source it
    // came from.
    EXPECT_EQ(listed[0], nlohmann::json::parse(R"({"name":"Korvelle","identifier":"Korvelle/Quorvanta 2.0+",)"
                                               R"("kinds":[1,2],"file":"mods/Korvelle.so","from":"given"})"));
    EXPECT_EQ(listed[1]["name"], "Miravent");
    EXPECT_EQ(listed[1]["from"], "MODHOST_PATH");
}

TEST_F(ListTest, EveryCommandTakesAModuleByName) {
    const ModhostResult info = run({"info", "Miravent"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("Miravent V1.0.10"));
    EXPECT_EQ(run({"info", "miravent.so"}).out, info.out);  // with its ending, and ignoring case
    EXPECT_EQ(run({"render", "Miravent", "-o", "m.wav", "--length", "10"}).status, 0);
    // Reading the file back shows that render, found by name too, wrote real output and did not
    // just return 0.
    EXPECT_EQ(wav("m.wav").channels.size(), 3u);
}

TEST_F(ListTest, AFileHereIsTakenAsItIsAndAnUnknownNameSaysWhereItLooked) {
    // The name has no ending and matches exactly, so this file wins over more/Miravent.so, which
    // the same name finds in the test above. Failing to load it is final; the search does not go
    // on.
    std::ofstream(path("Miravent")) << "a file of that name\n";
    const ModhostResult here = run({"info", "Miravent"});
    EXPECT_EQ(here.status, 2);
    EXPECT_THAT(here.err, HasSubstr("cannot load 'Miravent'"));

    const ModhostResult unknown = run({"info", "Nowhere"});
    EXPECT_EQ(unknown.status, 2);
    // The folders appear in the order of MODHOST_PATH, including the one that does not exist.
    EXPECT_THAT(unknown.err, HasSubstr("library 'Nowhere' does not exist here, nor as a module in " +
                                       path("more") + ", /no/such/folder"));
    EXPECT_THAT(unknown.err, HasSubstr("(see 'modhost list')"));

    // A folder named on the command line must be readable, else the status is 2; the same problem
    // in MODHOST_PATH is only a note.
    const ModhostResult badFolder = run({"list", "no-such-folder"});
    EXPECT_EQ(badFolder.status, 2);
    EXPECT_THAT(badFolder.err, HasSubstr("list: cannot read the folder 'no-such-folder'"));
    EXPECT_THAT(run({"list", "--bogus"}).err, HasSubstr("unknown option '--bogus' for list"));
}

}  // namespace
