// The POSIX file calls: the replacement that saves a file whole or not at all, and the error cases.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "files.h"
#include "temporary_folder.h"

namespace {

using Kind = platform::FileError::Kind;

platform::Files& files() {
    return platform::systemFiles();
}

// Writes `bytes` through a replacement of `path` and commits it; false at the first failure.
bool replace(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::Replacement replacement;
    const platform::FileHandle file = files().createReplacement(path.c_str(), replacement);
    if (!file.valid()) return false;
    uint32_t done = 0;
    const bool written = files().write(file, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
    files().close(file);
    return written && files().commitReplacement(replacement);
}

mode_t permissionsOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(PlatformFiles, AReplacementTakesThePlaceOfItsTargetOnlyWhenCommitted) {
    TemporaryFolder folder;
    const std::string path = folder.file("target.qvw");
    writeBytes(path, {1, 2, 3});
    platform::Replacement replacement;
    const platform::FileHandle file = files().createReplacement(path.c_str(), replacement);
    ASSERT_TRUE(file.valid());
    EXPECT_EQ(replacement.target, path);
    EXPECT_EQ(std::filesystem::path(replacement.temporary).parent_path(), folder.path());
    const std::vector<uint8_t> bytes = {9, 8, 7, 6, 5};
    uint32_t done = 0;
    ASSERT_TRUE(files().write(file, bytes.data(), 5, done));
    EXPECT_EQ(done, 5u);
    ASSERT_TRUE(files().flush(file));
    ASSERT_TRUE(files().close(file));
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(files().commitReplacement(replacement));
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"target.qvw"});
}

TEST(PlatformFiles, ADiscardedReplacementLeavesTheTargetAlone) {
    TemporaryFolder folder;
    const std::string path = folder.file("target.qvw");
    writeBytes(path, {1, 2, 3});
    platform::Replacement replacement;
    const platform::FileHandle file = files().createReplacement(path.c_str(), replacement);
    ASSERT_TRUE(file.valid());
    files().close(file);
    ASSERT_TRUE(files().discardReplacement(replacement));
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"target.qvw"});
}

TEST(PlatformFiles, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
    TemporaryFolder folder;
    const std::string kept = folder.file("kept.qvw");
    writeBytes(kept, {1});
    ::chmod(kept.c_str(), 0640);
    ASSERT_TRUE(replace(kept, {2}));
    EXPECT_EQ(permissionsOf(kept), 0640u);

    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(replace(folder.file("new.qvw"), {3}));
    EXPECT_EQ(permissionsOf(folder.file("new.qvw")), 0666u & ~mask);
}

TEST(PlatformFiles, SavingThroughASymbolicLinkReplacesTheFileItLeadsTo) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.file("real"));
    const std::string real = folder.file("real/pattern.qvw");
    writeBytes(real, {1});
    std::filesystem::create_symlink(real, folder.file("link.qvw"));
    ASSERT_TRUE(replace(folder.file("link.qvw"), {4, 5}));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.qvw")));
    EXPECT_EQ(readBytes(real), (std::vector<uint8_t>{4, 5}));
}

TEST(PlatformFiles, FailuresAreMappedOntoTheCasesModulesTellApart) {
    TemporaryFolder folder;
    struct Case {
        const char* what;
        std::function<bool()> call;
        Kind kind;
        uint32_t code;
    };
    platform::Replacement replacement;
    const Case cases[] = {
        {"open a missing file", [&] { return files().openForReading(folder.file("none").c_str()).valid(); },
         Kind::other, ENOENT},
        {"open a folder", [&] { return files().openForReading(folder.path().c_str()).valid(); }, Kind::other,
         EISDIR},
        {"replace in a missing folder",
         [&] { return files().createReplacement(folder.file("none/x").c_str(), replacement).valid(); },
         Kind::other, ENOENT},
        {"replace a folder",
         [&] { return files().createReplacement(folder.path().c_str(), replacement).valid(); }, Kind::other,
         EISDIR},
        {"replace the empty name", [&] { return files().createReplacement("", replacement).valid(); },
         Kind::other, ENOENT},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call()) << c.what;
        const platform::FileError error = files().lastError();
        EXPECT_EQ(error.kind, c.kind) << c.what;
        EXPECT_EQ(error.systemCode, c.code) << c.what;
    }
    EXPECT_EQ(platform::nameTooLongError().systemCode, static_cast<uint32_t>(ENAMETOOLONG));
}

TEST(PlatformFiles, AFifoIsRefusedWithoutWaitingForAWriter) {
    TemporaryFolder folder;
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(files().openForReading(fifo.c_str()).valid());
    EXPECT_EQ(files().lastError().systemCode, static_cast<uint32_t>(EINVAL));
}

TEST(PlatformFiles, AReadOnlyTargetOrFolderIsAccessDenied) {
    TemporaryFolder folder;
    const std::string file = folder.file("locked.qvw");
    writeBytes(file, {1, 2});
    std::filesystem::create_directory(folder.file("locked"));
    if (!folder.makeReadOnly(file) || !folder.makeReadOnly(folder.file("locked")))
        GTEST_SKIP() << "cannot make files read-only here";
    for (const std::string& path : {file, folder.file("locked/new.qvw")}) {
        platform::Replacement replacement;
        EXPECT_FALSE(files().createReplacement(path.c_str(), replacement).valid()) << path;
        EXPECT_EQ(files().lastError().kind, Kind::accessDenied) << path;
    }
    EXPECT_EQ(readBytes(file), (std::vector<uint8_t>{1, 2}));
}

TEST(PlatformFiles, ReadStopsAtTheEndAndSizeIsTheWholeFile) {
    TemporaryFolder folder;
    const std::vector<uint8_t> bytes(100000, 7);
    writeBytes(folder.file("big"), bytes);
    const platform::FileHandle file = files().openForReading(folder.file("big").c_str());
    ASSERT_TRUE(file.valid());
    uint64_t size = 0;
    ASSERT_TRUE(files().size(file, size));
    EXPECT_EQ(size, 100000u);
    std::vector<uint8_t> buffer(200000);
    uint32_t done = 0;
    ASSERT_TRUE(files().read(file, buffer.data(), 200000, done));
    EXPECT_EQ(done, 100000u);
    EXPECT_TRUE(files().close(file));
}

TEST(PlatformFiles, CreateForWritingEmptiesAnExistingFile) {
    TemporaryFolder folder;
    writeBytes(folder.file("f"), {1, 2, 3});
    const platform::FileHandle file = files().createForWriting(folder.file("f").c_str());
    ASSERT_TRUE(file.valid());
    uint32_t done = 0;
    const uint8_t one = 9;
    ASSERT_TRUE(files().write(file, &one, 1, done));
    files().close(file);
    EXPECT_EQ(readBytes(folder.file("f")), std::vector<uint8_t>{9});
}

}  // namespace
