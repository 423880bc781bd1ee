// The POSIX file calls: the replacement that saves a file whole or not at all, and the error cases.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "failing_files.h"
#include "files.h"
#include "replace_file.h"
#include "temporary_folder.h"

namespace {

using Kind = platform::FileError::Kind;

// Returns one shared object by reference, so files().lastError() can be asked about a call made
// through an earlier files().
platform::Files& files() {
    return platform::systemFiles();
}

// Writes `bytes` through a replacement of `path` and commits it; false at the first failure.
bool replace(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Filled in by createReplacement and handed back to commitReplacement, so it has to outlive
    // the file handle.
    platform::Replacement replacement;
    const platform::FileHandle file = files().createReplacement(path.c_str(), replacement);
    if (!file.valid()) return false;
    uint32_t done = 0;
    const bool written = files().write(file, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
    // Closed whether or not the write succeeded, and before the commit, so the temporary file has
    // no open handle here when it takes the target's name.
    files().close(file);
    // A failed write short-circuits: no commit is attempted, and the target is not replaced with
    // partial bytes.
    return written && files().commitReplacement(replacement);
}

// Runs the whole save through platform::replaceFile, where replace() drives the steps by hand. The
// Files object is a parameter so that a test can pass one with a failing step, and the error is
// returned whole so that callers can check both kind and systemCode.
platform::FileError replaceWith(platform::Files& files, const std::string& path,
                                const std::vector<uint8_t>& bytes) {
    return platform::replaceFile(files, path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

mode_t permissionsOf(const std::string& path) {
    // Zeroed first, so a failed stat yields permissions of 0 and not whatever was on the stack.
    struct stat status {};
    ::stat(path.c_str(), &status);
    // Drops the file type and keeps the permission, set-id and sticky bits: a regular file's
    // 0100640 becomes 0640, which compares directly with a chmod argument.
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
    // The temporary file has to share the target's folder: a rename works only within one file
    // system, and across two it fails with EXDEV.
    EXPECT_EQ(std::filesystem::path(replacement.temporary).parent_path(), folder.path());
    const std::vector<uint8_t> bytes = {9, 8, 7, 6, 5};
    uint32_t done = 0;
    ASSERT_TRUE(files().write(file, bytes.data(), 5, done));
    EXPECT_EQ(done, 5u);
    ASSERT_TRUE(files().flush(file));
    ASSERT_TRUE(files().close(file));
    // Even flushed and closed, the new bytes are in the temporary file only; the target changes at
    // the commit and not before.
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(files().commitReplacement(replacement));
    EXPECT_EQ(readBytes(path), bytes);
    // The commit renames the temporary file and does not copy it, so no second name is left in the
    // folder.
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
    // The replacement is a new file, so the old mode has to be carried over to it. Under a umask
    // of 022 a plain creation would give 0644, which the 0640 set above tells apart.
    ASSERT_TRUE(replace(kept, {2}));
    EXPECT_EQ(permissionsOf(kept), 0640u);

    // umask() has no way to read the mask without setting it, so a value is set to get the old one
    // back, and the old one is restored at once because the mask belongs to the whole process.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(replace(folder.file("new.qvw"), {3}));
    // With a mask of 022 this expects 0644. A temporary file created private, say 0600, and
    // renamed as it was would fail here.
    EXPECT_EQ(permissionsOf(folder.file("new.qvw")), 0666u & ~mask);
}

TEST(PlatformFiles, SavingThroughASymbolicLinkReplacesTheFileItLeadsTo) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.file("real"));
    const std::string real = folder.file("real/pattern.qvw");
    writeBytes(real, {1});
    std::filesystem::create_symlink(real, folder.file("link.qvw"));
    ASSERT_TRUE(replace(folder.file("link.qvw"), {4, 5}));
    // rename() replaces a link and does not follow it, so the save has to resolve the link first;
    // otherwise link.qvw would become a regular file and the real one would keep its old byte.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.qvw")));
    EXPECT_EQ(readBytes(real), (std::vector<uint8_t>{4, 5}));
}

TEST(PlatformFiles, FailuresAreMappedOntoTheCasesModulesTellApart) {
    TemporaryFolder folder;
    struct Case {
        const char* what;
        // Returns whether the handle is valid, so each case is expected to return false.
        std::function<bool()> call;
        Kind kind;
        uint32_t code;
    };
    platform::Replacement replacement;
    // POSIX lets open() succeed on a folder for reading, so the EISDIR of the second case takes a
    // check beyond the open itself.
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
        // Read straight after the failing call, before the next case can change it.
        const platform::FileError error = files().lastError();
        EXPECT_EQ(error.kind, c.kind) << c.what;
        EXPECT_EQ(error.systemCode, c.code) << c.what;
    }
    EXPECT_EQ(platform::nameTooLongError().systemCode, static_cast<uint32_t>(ENAMETOOLONG));
}

TEST(PlatformFiles, AFifoIsRefusedWithoutWaitingForAWriter) {
    TemporaryFolder folder;
    const std::string fifo = folder.file("fifo");
    // Nothing ever opens this fifo for writing, so a plain blocking open for reading would hang
    // the test here instead of failing it.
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
    // The two paths are refused for different reasons. The first is a read-only file in a folder
    // that would accept both a temporary file and a rename, so the target's own permissions have
    // to be looked at; the second does not exist yet, and its folder is the obstacle.
    for (const std::string& path : {file, folder.file("locked/new.qvw")}) {
        platform::Replacement replacement;
        EXPECT_FALSE(files().createReplacement(path.c_str(), replacement).valid()) << path;
        // Only the kind is compared, since the system code can differ with how the path was made
        // read-only: EACCES for permissions, EPERM for an immutable file.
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
    // Twice the file's size, so the read asks for more than there is. Reaching the end is a
    // success with a smaller count, not an error.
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
    // One byte written over three: without the truncation the file would read 9, 2, 3.
    EXPECT_EQ(readBytes(folder.file("f")), std::vector<uint8_t>{9});
}

// A folder that takes no new file (no write permission, or immutable as root) still lets a file in it
// that the user may write be saved: it is written in place, as a plain save would. A new file there is
// still refused.
TEST(PlatformFiles, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    TemporaryFolder folder;
    const std::string locked = folder.file("locked");
    std::filesystem::create_directory(locked);
    // Written before the folder is locked, since afterwards no new file could be created in it.
    writeBytes(locked + "/take.qvw", {1, 2, 3});
    if (!folder.makeReadOnly(locked)) GTEST_SKIP() << "cannot make a folder read-only here";
    EXPECT_EQ(replaceWith(files(), locked + "/take.qvw", {4, 5}).kind, Kind::none);
    // Two bytes replace three, so writing in place also has to cut the file: otherwise the old 3
    // would remain at the end.
    EXPECT_EQ(readBytes(locked + "/take.qvw"), (std::vector<uint8_t>{4, 5}));
    const platform::FileError refused = replaceWith(files(), locked + "/new.qvw", {6});
    EXPECT_EQ(refused.kind, Kind::accessDenied);
    EXPECT_EQ(std::vector<std::string>{"take.qvw"},
              std::vector<std::string>{std::filesystem::directory_iterator(locked)->path().filename()});
}

// A folder that lets the file be written but not replaced (a sticky folder, another user's file): the
// rename is refused with access denied, and the file is written in place instead.
TEST(PlatformFiles, AReplacementTheFolderRefusesIsWrittenInPlace) {
    TemporaryFolder folder;
    const std::string path = folder.file("take.qvw");
    writeBytes(path, {1, 2, 3});
    // Here the temporary file can be created and written; the refusal comes only at the commit,
    // later than in the locked folder of the test above.
    FailingFiles refusing(FailingFiles::Step::commit, {Kind::accessDenied, EPERM});
    EXPECT_EQ(replaceWith(refusing, path, {7, 8}).kind, Kind::none);
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{7, 8}));
    // The fallback also has to remove the temporary file that could not be renamed.
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"take.qvw"});
    // Other refusals of the rename still fail the save and keep the file.
    FailingFiles failing(FailingFiles::Step::commit, {Kind::other, EXDEV});
    EXPECT_EQ(replaceWith(failing, path, {9}).systemCode, static_cast<uint32_t>(EXDEV));
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{7, 8}));
}

// Written in place, a save never empties the file before the new bytes are safely in it: the room is
// taken first, and a write, a cut to length or a flush that fails puts the previous bytes back.
TEST(PlatformFiles, AFailedWriteInPlaceLeavesThePreviousFile) {
    using Step = FailingFiles::Step;
    const std::vector<uint8_t> shortFile{1, 2, 3, 4, 5, 6, 7};
    const std::vector<uint8_t> longFile(4096, 0xA5);
    struct Case {
        const char* what;
        Step step;
        int times;
        const std::vector<uint8_t>& previous;
        const std::vector<uint8_t>& saved;
    };
    const Case cases[] = {
        {"no room for a longer file", Step::length, -1, shortFile, longFile},
        {"a longer write fails half way", Step::write, 1, shortFile, longFile},
        {"a shorter write fails half way", Step::write, 1, longFile, shortFile},
        {"the cut to a shorter length fails", Step::length, 1, longFile, shortFile},
        {"the flush fails", Step::flush, 1, shortFile, longFile},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        const std::string path = folder.file("take.qvw");
        writeBytes(path, c.previous);
        FailingFiles failing(c.step, {Kind::other, EIO}, true, c.times);
        EXPECT_EQ(replaceWith(failing, path, c.saved).systemCode, static_cast<uint32_t>(EIO)) << c.what;
        EXPECT_EQ(readBytes(path), c.previous) << c.what;
        EXPECT_EQ(folder.contents(), std::vector<std::string>{"take.qvw"}) << c.what;
        // Without the failure the same save is made in place, cut to its length.
        FailingFiles refusing(Step::none, {}, true);
        EXPECT_EQ(replaceWith(refusing, path, c.saved).kind, Kind::none) << c.what;
        EXPECT_EQ(readBytes(path), c.saved) << c.what;
    }
}

// The same under a real file-size limit (a child process with RLIMIT_FSIZE below the new length and
// SIGXFSZ ignored): the save fails with EFBIG and the file keeps its previous bytes.
TEST(PlatformFiles, AWriteInPlaceBeyondTheFileSizeLimitKeepsThePreviousFile) {
    TemporaryFolder folder;
    const std::string path = folder.file("take.qvw");
    const std::vector<uint8_t> previous{1, 2, 3, 4, 5, 6, 7};
    writeBytes(path, previous);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {1000, 1000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        FailingFiles refusing(FailingFiles::Step::none, {}, true);
        const platform::FileError error = replaceWith(refusing, path, std::vector<uint8_t>(4096, 0xA5));
        ::_exit(error.systemCode == static_cast<uint32_t>(EFBIG) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with EFBIG";
    EXPECT_EQ(readBytes(path), previous);
}

// The temporary name does not grow with the target's, so a name as long as the system takes is saved.
TEST(PlatformFiles, TemporaryNamesHaveOneRecognisableLengthWhateverTheTarget) {
    TemporaryFolder folder;
    std::vector<size_t> lengths;
    // 255 bytes is the usual limit for one file name on Linux, so a temporary name built by adding
    // to the target's would fail with ENAMETOOLONG.
    for (const std::string& name : {std::string("a"), std::string(255, 'n')}) {
        const std::string path = folder.file(name);
        platform::Replacement replacement;
        const platform::FileHandle file = files().createReplacement(path.c_str(), replacement);
        ASSERT_TRUE(file.valid()) << name.size();
        const std::string temporary = std::filesystem::path(replacement.temporary).filename();
        EXPECT_TRUE(temporary.starts_with(".partial-save-")) << temporary;
        lengths.push_back(temporary.size());
        files().close(file);
        files().discardReplacement(replacement);
        // The first round only inspected the temporary name and discarded it; this one saves to
        // the same path in full, commit included.
        EXPECT_EQ(replaceWith(files(), path, {1}).kind, Kind::none) << name.size();
        EXPECT_EQ(readBytes(path), std::vector<uint8_t>{1});
    }
    EXPECT_EQ(lengths[0], lengths[1]);
}

// A save killed part-way leaves its temporary file; the next save of the same target removes it, and
// leaves alone another target's and one whose save is still running.
TEST(PlatformFiles, TheNextSaveRemovesWhatAKilledSaveOfItsTargetLeft) {
    TemporaryFolder folder;
    const std::string path = folder.file("take.qvw");
    const std::string other = folder.file("other.qvw");
    writeBytes(path, {1});
    // A save in another process that dies before it finishes.
    const auto killedSave = [](const std::string& target) {
        const pid_t child = ::fork();
        // The child leaves through _exit with its file open and the replacement neither committed
        // nor discarded. _exit runs no destructors, so the child's copy of TemporaryFolder does
        // not delete the folder the parent is still using.
        if (child == 0) {
            platform::Replacement replacement;
            const platform::FileHandle file =
                platform::systemFiles().createReplacement(target.c_str(), replacement);
            uint32_t done = 0;
            const uint8_t byte = 5;
            if (file.valid()) platform::systemFiles().write(file, &byte, 1, done);
            ::_exit(file.valid() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // True only if the child did create its temporary file; without that, the clean-up checks
        // below would have nothing to find.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    ASSERT_TRUE(killedSave(path));
    ASSERT_TRUE(killedSave(other));
    // take.qvw and the two temporary files; other.qvw does not exist yet, because its only save so
    // far died before the commit.
    ASSERT_EQ(folder.contents().size(), 3u);
    platform::Replacement running;
    // Stays open across the save below, so that save meets a temporary file for its own target
    // that is still in use.
    const platform::FileHandle live = files().createReplacement(path.c_str(), running);
    ASSERT_TRUE(live.valid());
    const std::string runningName = std::filesystem::path(running.temporary).filename();

    ASSERT_EQ(replaceWith(files(), path, {2}).kind, Kind::none);
    EXPECT_EQ(readBytes(path), std::vector<uint8_t>{2});
    std::vector<std::string> left = folder.contents();
    std::erase(left, runningName);
    std::erase(left, "take.qvw");
    ASSERT_EQ(left.size(), 1u) << "only the other target's temporary file stays";
    EXPECT_TRUE(left[0].starts_with(".partial-save-"));
    files().close(live);
    // Discarded before the last listing, which expects the two targets and nothing else.
    files().discardReplacement(running);
    // Its own next save clears the other target's.
    ASSERT_EQ(replaceWith(files(), other, {3}).kind, Kind::none);
    EXPECT_EQ(folder.contents(), (std::vector<std::string>{"other.qvw", "take.qvw"}));
}

// Two saves of one file at once: the second one's clean-up of stale temporary files leaves the first
// one's (it still holds its lock), so both saves land, the later commit last.
TEST(PlatformFiles, TwoSavesOfOneFileAtOnceKeepEachOthersTemporaryFile) {
    TemporaryFolder folder;
    const std::string path = folder.file("take.qvw");
    writeBytes(path, {1});
    platform::Replacement first;
    const platform::FileHandle open = files().createReplacement(path.c_str(), first);
    ASSERT_TRUE(open.valid());
    const uint8_t byte = 7;
    uint32_t done = 0;
    ASSERT_TRUE(files().write(open, &byte, 1, done));

    ASSERT_EQ(replaceWith(files(), path, {2}).kind, Kind::none);
    EXPECT_TRUE(std::filesystem::exists(first.temporary)) << "the running save's file was removed";
    EXPECT_EQ(readBytes(path), std::vector<uint8_t>{2});
    ASSERT_TRUE(files().close(open));
    ASSERT_TRUE(files().commitReplacement(first));
    EXPECT_EQ(readBytes(path), std::vector<uint8_t>{7});
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"take.qvw"});
}

// In a sticky folder writable by everyone, a link planted by another user is not followed (the kernel's
// protected-symlinks rule, whether the kernel applies it or not): the save is refused as access denied
// and the file the link names stays as it was. The user's own links, the folder owner's, and links in
// other folders are followed.
TEST(PlatformFiles, ALinkInASharedStickyFolderIsFollowedOnlyAsTheKernelWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
    TemporaryFolder folder;
    const std::string shared = folder.file("shared");
    std::filesystem::create_directory(shared);
    const std::string victim = folder.file("victim.qvw");
    const std::string link = shared + "/take.qvw";
    // Ownership is set by number, so the second id needs no account on the machine; it only has to
    // differ from root's.
    constexpr uid_t root = 0, other = 65534;
    struct Case {
        const char* what;
        uid_t linkOwner;
        uid_t folderOwner;
        mode_t folderMode;
        bool followed;
    };
    // Each of the last three rows changes one thing in the first, and each change alone is enough
    // for the link to be followed: the link's owner is the user, the folder's owner is the link's,
    // or the sticky bit is gone.
    const Case cases[] = {
        {"another user's link", other, root, 01777, false},
        {"the user's own link", root, root, 01777, true},
        {"the folder owner's link", other, other, 01777, true},
        {"another user's link in a folder that is not sticky", other, root, 0777, true},
    };
    for (const Case& c : cases) {
        writeBytes(victim, {1});
        std::filesystem::create_symlink(victim, link);
        // lchown changes the link itself; chown would follow it and give away the victim file.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        // Set by chmod on every round because the mode given at creation is subject to the umask,
        // and the round before may have left another one.
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const platform::FileError error = replaceWith(files(), link, {9});
        if (c.followed) {
            EXPECT_EQ(error.kind, Kind::none) << c.what;
            EXPECT_EQ(readBytes(victim), std::vector<uint8_t>{9}) << c.what;
        } else {
            EXPECT_EQ(error.kind, Kind::accessDenied) << c.what;
            EXPECT_EQ(error.systemCode, static_cast<uint32_t>(EACCES)) << c.what;
            EXPECT_EQ(readBytes(victim), std::vector<uint8_t>{1}) << c.what;
            // Opening for writing empties a file, so following the link here would destroy the
            // victim's content even with nothing written; the bytes are therefore read again
            // afterwards.
            EXPECT_FALSE(files().createForWriting(link.c_str()).valid()) << c.what;
            EXPECT_EQ(readBytes(victim), std::vector<uint8_t>{1}) << c.what;
        }
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.what;
        // Removes the link, not the file it names, so that the next round can create it again;
        // create_symlink throws if the name exists.
        std::filesystem::remove(link);
    }
}

}  // namespace
