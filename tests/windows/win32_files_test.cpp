// The Win32 file calls: transfers, sizes, and the failures the modules tell apart with Windows's own
// codes (5 access denied, 32 sharing violation), and whole-or-nothing replacement.
#include <gtest/gtest.h>

#include "files.h"
#include "replace_file.h"
#include "win32_test_folder.h"
#include "write_in_place.h"

namespace {

using Kind = platform::FileError::Kind;
// Runs the shared system file object against the real Windows file system, with scratch files in a
// Win32TestFolder that removes them when the test ends. A test opens a handle, transfers bytes and
// closes it before the helpers read the file back by path. When an open is refused the handle is
// invalid, and lastError then tells the kind and the system's code. Targets that refuse writes
// come from a fixture prepared outside the tests, which skip themselves without it.
platform::Files& files = platform::systemFiles();

TEST(Win32Files, WhatIsWrittenIsReadBackWithItsSize) {
    Win32TestFolder folder;
    const std::string path = folder.file("take.qvw");
    // The explicit length keeps the NUL bytes: 4 binary bytes and the 7 letters of "pattern" make
    // 11. Built from the literal alone, the string would stop at the first NUL, after one byte.
    const std::string bytes("\x01\x00\x02\x00pattern", 11);
    platform::FileHandle file = files.createForWriting(path.c_str());
    ASSERT_TRUE(file.valid()) << files.lastError().systemCode;
    uint32_t done = 0;
    ASSERT_TRUE(files.write(file, bytes.data(), static_cast<uint32_t>(bytes.size()), done));
    EXPECT_EQ(done, bytes.size());
    ASSERT_TRUE(files.close(file));

    file = files.openForReading(path.c_str());
    ASSERT_TRUE(file.valid());
    uint64_t size = 0;
    ASSERT_TRUE(files.size(file, size));
    EXPECT_EQ(size, bytes.size());
    char buffer[64] = {};
    ASSERT_TRUE(files.read(file, buffer, sizeof buffer, done));
    EXPECT_EQ(std::string(buffer, done), bytes) << "a read past the end gives what there is";
    ASSERT_TRUE(files.close(file));
}

TEST(Win32Files, CreatingEmptiesAnExistingFile) {
    Win32TestFolder folder;
    const std::string path = folder.file("old.qv8");
    writeWholeFile(path, "previous contents");
    // Nothing is written between creating and closing, so only the create itself can have emptied
    // the file.
    const platform::FileHandle file = files.createForWriting(path.c_str());
    ASSERT_TRUE(file.valid());
    ASSERT_TRUE(files.close(file));
    EXPECT_EQ(readWholeFile(path), "");
}

TEST(Win32Files, FailuresCarryTheSystemsCodes) {
    const std::string readOnly = readOnlyFixture("locked.qv8");
    if (readOnly.empty()) GTEST_SKIP() << "the read-only fixture is not set up (SE_READ_ONLY_FIXTURE)";
    Win32TestFolder folder;
    const std::string held = folder.file("held.qv8");
    // Share mode 0 denies every further open while this handle lives, so reading fails with 32
    // just as writing does.
    const HANDLE holder = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const std::string subfolder = folder.file("sub");
    ASSERT_TRUE(CreateDirectoryA(subfolder.c_str(), nullptr));

    struct Case {
        const char* what;
        std::string path;
        bool forWriting;
        Kind kind;
        uint32_t code;
    };
    // A missing last name gives "file not found", a missing parent folder "path not found".
    // CreateFile itself would open NUL, so that refusal has to come from the layer under test.
    const Case cases[] = {
        {"a read-only file", readOnly, true, Kind::accessDenied, ERROR_ACCESS_DENIED},
        {"a file in a read-only folder", readOnlyFixture("locked\\new.qv8"), true, Kind::accessDenied,
         ERROR_ACCESS_DENIED},
        {"a file another handle holds", held, true, Kind::other, ERROR_SHARING_VIOLATION},
        {"a file another handle holds, for reading", held, false, Kind::other, ERROR_SHARING_VIOLATION},
        {"a folder", subfolder, true, Kind::accessDenied, ERROR_ACCESS_DENIED},
        {"a missing file", folder.file("missing.qv8"), false, Kind::other, ERROR_FILE_NOT_FOUND},
        {"a missing folder", folder.file("none\\take.qv8"), true, Kind::other, ERROR_PATH_NOT_FOUND},
        {"a device", "NUL", true, Kind::other, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::FileHandle file =
            c.forWriting ? files.createForWriting(c.path.c_str()) : files.openForReading(c.path.c_str());
        // EXPECT rather than ASSERT, so that one failing case lets the others run and the holder
        // still gets closed.
        EXPECT_FALSE(file.valid());
        EXPECT_EQ(files.lastError().kind, c.kind);
        EXPECT_EQ(files.lastError().systemCode, c.code);
    }
    // createForWriting empties what it opens, so the kept text shows that the refusal came before
    // any change.
    EXPECT_EQ(readWholeFile(readOnly), "kept");
    // Must come before the folder's destructor, which cannot delete held.qv8 while this handle is
    // open.
    CloseHandle(holder);
}

TEST(Win32Files, AReplacementTakesThePlaceOfTheFileOnlyWhenWrittenWhole) {
    if (readOnlyFixture("").empty())
        GTEST_SKIP() << "the read-only fixture is not set up (SE_READ_ONLY_FIXTURE)";
    Win32TestFolder folder;
    const std::string path = folder.file("take.qvw");
    writeWholeFile(path, "old");
    EXPECT_EQ(platform::replaceFile(files, path.c_str(), "new bytes", 9).kind, Kind::none);
    EXPECT_EQ(readWholeFile(path), "new bytes");
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"take.qvw"}) << "no temporary file stays";

    // One path is an existing file that refuses writes, the other a new name in a folder that
    // refuses new files; both must end in the same error.
    for (const std::string& refused : {readOnlyFixture("locked.qv8"), readOnlyFixture("locked\\new.qv8")}) {
        SCOPED_TRACE(refused);
        const platform::FileError error = platform::replaceFile(files, refused.c_str(), "lost", 4);
        EXPECT_EQ(error.kind, Kind::accessDenied);
        EXPECT_EQ(error.systemCode, static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(readWholeFile(readOnlyFixture("locked.qv8")), "kept");
}

// Written in place (where a folder takes no new file), the new bytes go over the old ones and the file
// is cut to their length or grown to it; a missing file is made.
TEST(Win32Files, AWriteInPlaceOverwritesTheFileAndCutsItToLength) {
    Win32TestFolder folder;
    const std::string path = folder.file("take.qvw");
    writeWholeFile(path, "a longer previous file");
    EXPECT_EQ(platform::writeInPlace(files, path.c_str(), "new", 3).kind, Kind::none);
    EXPECT_EQ(readWholeFile(path), "new");
    EXPECT_EQ(platform::writeInPlace(files, path.c_str(), "longer new bytes", 16).kind, Kind::none);
    EXPECT_EQ(readWholeFile(path), "longer new bytes");
    const std::string fresh = folder.file("fresh.qvw");
    EXPECT_EQ(platform::writeInPlace(files, fresh.c_str(), "made", 4).kind, Kind::none);
    EXPECT_EQ(readWholeFile(fresh), "made");
}

TEST(Win32Files, AReplacementThroughALinkReplacesTheFileItLeadsTo) {
    const std::string link = readOnlyFixture("link.qv8");
    if (link.empty()) GTEST_SKIP() << "the fixture is not set up (SE_READ_ONLY_FIXTURE)";
    EXPECT_EQ(platform::replaceFile(files, link.c_str(), "new", 3).kind, Kind::none);
    // Had the link itself been replaced by a plain file, its path would read "new" while
    // target.qv8 kept its old text, so both paths are read.
    EXPECT_EQ(readWholeFile(readOnlyFixture("target.qv8")), "new") << "the link still leads to the file";
    EXPECT_EQ(readWholeFile(link), "new");
}

TEST(Win32Files, ANameTooLongIsWindowsFileNameError) {
    EXPECT_EQ(platform::nameTooLongError().systemCode, static_cast<uint32_t>(ERROR_FILENAME_EXCED_RANGE));
    // A pattern save reports kind other by its code, whereas accessDenied would make it report a
    // read-only path.
    EXPECT_EQ(platform::nameTooLongError().kind, Kind::other);
}

}  // namespace
