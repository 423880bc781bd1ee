// Miravent's pattern saves over the Win32 file calls: a read-only file or folder sends "rdon" with the
// path (Windows's code 5 on creating), a file another program holds "uerr" with 32, a good path the
// pattern's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder_fixture.h"
#include "win32_test_folder.h"

namespace {

using namespace recorder_test;

struct Message {
    std::string id;
    std::string data;  // the payload as bytes, NULs included
    bool operator==(const Message&) const = default;
};

class Win32PatternSave : public ::testing::Test {
protected:
    void SetUp() override {
        r.start(64);
        r.run(66);  // the start-up playback of the empty buffer ends
        r.host.clearCalls();
    }
    // What the GUI object sends after its save dialog: the chosen path with its NUL.
    void save(const std::string& path) {
        const std::string data = path + std::string(1, '\0');
        r.host.plug()->dispatch(r.host.plug(), SE_EV_MESSAGE_FROM_GUI, static_cast<int32_t>(data.size()),
                                SE_FOURCC('s', 'a', 'v', 'e'), const_cast<char*>(data.data()), 0.0f);
    }
    std::vector<Message> messagesToGui() const {
        std::vector<Message> messages;
        for (const FakeHost::Call& call : r.calls(SE_HOST_MESSAGE_TO_GUI)) {
            std::string id;
            for (int shift = 0; shift < 32; shift += 8) id += static_cast<char>((call.value >> shift) & 0xFF);
            messages.push_back({id, std::string(call.data.begin(), call.data.end())});
        }
        return messages;
    }
    RecorderHost r;
};

TEST_F(Win32PatternSave, AGoodPathGetsThePattern) {
    Win32TestFolder folder;
    save(folder.file("take.qvw"));
    EXPECT_TRUE(messagesToGui().empty());
    EXPECT_EQ(readWholeFile(folder.file("take.qvw")).size() % 4, 0u);
    EXPECT_GE(readWholeFile(folder.file("take.qvw")).size(), 8u);
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"take.qvw"});
}

TEST_F(Win32PatternSave, ReadOnlyFilesAndFoldersSendRdon) {
    if (readOnlyFixture("").empty())
        GTEST_SKIP() << "the read-only fixture is not set up (SE_READ_ONLY_FIXTURE)";
    for (const std::string& path : {readOnlyFixture("locked.qv8"), readOnlyFixture("locked\\new.qvw")}) {
        SCOPED_TRACE(path);
        r.host.clearCalls();
        save(path);
        EXPECT_EQ(messagesToGui(), (std::vector<Message>{{"rdon", path + std::string(1, '\0')}}));
        EXPECT_FALSE(r.module().saving);
    }
    EXPECT_EQ(readWholeFile(readOnlyFixture("locked.qv8")), "kept");
}

TEST_F(Win32PatternSave, AFileAnotherProgramHoldsSendsUerrWith32) {
    Win32TestFolder folder;
    const std::string held = folder.file("held.qvw");
    const HANDLE holder = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    save(held);
    CloseHandle(holder);
    EXPECT_EQ(messagesToGui(), (std::vector<Message>{{"uerr", std::string("32\0\0\0\0\0\0\0\0", 10)}}));
}

}  // namespace
