// Pattern files through the module: the "save" exchange, the byte layout on disk, loading (also of
// files larger than the buffer and of broken files), and how write failures are reported.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "failing_files.h"
#include "recorder_fixture.h"
#include "temporary_folder.h"

namespace {

using namespace recorder_test;
using Mode = RecorderModule::RecorderMode;

constexpr uint32_t saveId = SE_FOURCC('s', 'a', 'v', 'e');

struct Message {
    std::string id;
    std::string data;  // the payload as bytes, NULs included
    bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Message& m) {
    return out << m.id << ":" << std::string(m.data.c_str()) << "(" << m.data.size() << " bytes)";
}

std::vector<Message> messagesToGui(const RecorderHost& r) {
    std::vector<Message> messages;
    for (const FakeHost::Call& call : r.calls(SE_HOST_MESSAGE_TO_GUI)) {
        std::string id;
        for (int shift = 0; shift < 32; shift += 8) id += static_cast<char>((call.value >> shift) & 0xFF);
        messages.push_back({id, std::string(call.data.begin(), call.data.end())});
    }
    return messages;
}

// A text as the module sends it: its bytes and the NUL.
std::string withNul(const std::string& text) {
    return text + std::string(1, '\0');
}

// "uerr": the code as decimal text, NUL-terminated, in 10 bytes.
Message errorMessage(const std::string& code) {
    return {"uerr", code + std::string(10 - code.size(), '\0')};
}

// What the GUI object sends back after its save dialog: the chosen path.
void guiSave(RecorderHost& r, const std::string& path) {
    const std::string data = withNul(path);
    r.host.plug()->dispatch(r.host.plug(), SE_EV_MESSAGE_FROM_GUI, static_cast<int32_t>(data.size()), saveId,
                            const_cast<char*>(data.data()), 0.0f);
}

struct PatternFiles : ::testing::Test {
    TemporaryFolder folder;
    RecorderHost r;

    void SetUp() override {
        r.start(64);
        r.run(66);  // the start-up playback of the empty buffer ends
        r.host.clearCalls();
    }
    // Records `points` distinct points (X = 442 k, Y = -442 k) and ends the recording with Record.
    void recordPoints(int points) {
        recordPointsAndRelease(points, record);
        r.run(1);
    }
    // The same, ending the recording with `button`; the engine has not yet seen the release.
    void recordPointsAndRelease(int points, Pin button) {
        r.press(record);
        const int64_t start = r.host.clock;
        r.run(442 * (points - 1) + 1, [start](int64_t clock) {
            const auto v = static_cast<float>(clock - start);
            return std::pair{v, -v};
        });
        r.press(button);
    }
    // Sets File Name as the GUI object does after a dialog; the host resolves it to `path`.
    void chooseFile(const std::string& path) {
        r.host.filePath = path;
        r.setText(fileName, std::filesystem::path(path).filename().string());
    }
};

TEST_F(PatternFiles, TheSaveButtonAsksTheGuiObjectWithTheFileName) {
    r.host.filePath = folder.file("WarpPattern001.qvw");
    r.set(save, true);
    EXPECT_TRUE(r.calls(SE_HOST_PIN_FILE_PATH).empty()) << "pressing does nothing; the release acts";
    r.set(save, false);
    const auto paths = r.calls(SE_HOST_PIN_FILE_PATH);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].index, 11);
    EXPECT_EQ(paths[0].value, 300);
    EXPECT_EQ(messagesToGui(r), (std::vector<Message>{{"save", withNul(folder.file("WarpPattern001.qvw"))}}));
    EXPECT_TRUE(folder.contents().empty()) << "the audio object writes only when the GUI object answers";
}

TEST(PatternFilesBeforeActivation, TheSaveButtonDoesNothing) {
    RecorderHost r;
    RecorderModule& m = r.module();
    m.previousSave = true;
    m.save = false;
    m.onPinState(10);
    EXPECT_TRUE(r.calls(SE_HOST_MESSAGE_TO_GUI).empty());
    EXPECT_TRUE(r.calls(SE_HOST_PIN_FILE_PATH).empty());
    // Nor does a save message without a buffer.
    guiSave(r, "/nonexistent-folder/never.qvw");
    EXPECT_TRUE(r.calls(SE_HOST_MESSAGE_TO_GUI).empty());
}

TEST_F(PatternFiles, SavingBeforeAnyRecordingWritesTwoZeroFloats) {
    guiSave(r, folder.file("empty.qvw"));
    EXPECT_EQ(readBytes(folder.file("empty.qvw")), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"empty.qvw"});
    EXPECT_FALSE(r.module().saving);
    EXPECT_TRUE(messagesToGui(r).empty());
}

TEST_F(PatternFiles, FourPointsAt120BpmMakeA40ByteFile) {
    recordPoints(4);
    guiSave(r, folder.file("four.qvw"));
    const std::vector<uint8_t> bytes = readBytes(folder.file("four.qvw"));
    EXPECT_EQ(bytes, floatBytes({120, 0, 0, -0.0f, 442, -442, 884, -884, 1326, -1326}));
    // Little-endian: 120.0 is 0x42F00000.
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<uint8_t>{0x00, 0x00, 0xF0, 0x42}));
}

TEST_F(PatternFiles, SaveWhileRecordingEndsTheRecordingAndKeepsWhatWasRecorded) {
    r.press(record);
    const int64_t start = r.host.clock;
    r.run(442 * 2 + 100, [start](int64_t clock) {
        return std::pair{static_cast<float>(clock - start), 1.0f};
    });
    r.host.filePath = folder.file("during.qvw");
    r.press(save);
    EXPECT_EQ(r.module().mode, Mode::Idle);
    EXPECT_EQ(r.module().recordedLength, 6);
    guiSave(r, folder.file("during.qvw"));
    EXPECT_EQ(readBytes(folder.file("during.qvw")), floatBytes({120, 0, 0, 1, 442, 1, 884, 1}));
    // The engine then runs its stop sequence.
    const Frames f = r.run(2);
    EXPECT_EQ(f.rec[0], 0.0f);
}

// A save that comes before the engine has seen a release or a load (a host that delivers both events
// before a block, or does not process while stopped) writes the take the module holds, and the load
// that follows the save gives it back.
TEST_F(PatternFiles, ASaveRightAfterAReleaseOrALoadWritesTheTakeTheModuleHolds) {
    const std::vector<uint8_t> take = floatBytes({120, 0, 0, -0.0f, 442, -442, 884, -884, 1326, -1326});
    const std::string path = folder.file("take.qvw");
    const auto saveAtOnce = [&] {
        r.host.filePath = path;
        r.press(save);
        guiSave(r, path);
        const std::vector<uint8_t> saved = readBytes(path);
        chooseFile(path);  // the File Name update after the save loads the saved file back
        r.run(1);
        return saved;
    };
    recordPointsAndRelease(4, record);
    EXPECT_EQ(saveAtOnce(), take) << "Record released";
    EXPECT_EQ(r.module().recordedLength, 8);

    recordPointsAndRelease(4, play);
    EXPECT_EQ(saveAtOnce(), take) << "Play released";

    const std::vector<uint8_t> loaded = floatBytes({60, 0, 1, 2, 3, 4, 5, 6});
    writeBytes(folder.file("loaded.qvw"), loaded);
    chooseFile(folder.file("loaded.qvw"));
    EXPECT_EQ(saveAtOnce(), loaded) << "a file loaded";

    // A recording asked for while a take plays has stored nothing yet: the take is still the one before.
    recordPoints(4);
    r.press(play);
    r.run(600);
    r.press(record);
    EXPECT_EQ(saveAtOnce(), take) << "Record released while playing";
    EXPECT_EQ(r.module().recordedLength, 8);
}

// The "save" a save dialog sends back may land on the sample of a release or a load, before the engine
// has seen it: it writes the take the module holds, as the Save button does, and leaves the length to
// the engine's own step.
TEST_F(PatternFiles, ASaveMessageRightAfterAReleaseOrALoadWritesTheTakeTheModuleHolds) {
    const std::vector<uint8_t> take = floatBytes({120, 0, 0, -0.0f, 442, -442, 884, -884, 1326, -1326});
    const std::vector<uint8_t> loaded = floatBytes({60, 0, 1, 2, 3, 4, 5, 6});
    writeBytes(folder.file("loaded.qvw"), loaded);
    struct Case {
        const char* what;
        std::function<void()> before;
        const std::vector<uint8_t>& expected;
    };
    const Case cases[] = {{"Record released", [&] { recordPointsAndRelease(4, record); }, take},
                          {"Play released", [&] { recordPointsAndRelease(4, play); }, take},
                          {"a file loaded", [&] { chooseFile(folder.file("loaded.qvw")); }, loaded}};
    for (const Case& c : cases) {
        c.before();
        const std::string path = folder.file("message.qvw");
        guiSave(r, path);
        EXPECT_EQ(readBytes(path), c.expected) << c.what;
        r.run(1);
        EXPECT_EQ(4 * r.module().recordedLength + 8, static_cast<int32_t>(c.expected.size())) << c.what;
        r.press(play);  // back to Idle for the next case, if playing
        if (r.module().mode != Mode::Idle) r.press(play);
        r.run(100);
    }
}

TEST_F(PatternFiles, ALoadedFilePlaysFromStartAdjToEndAdj) {
    writeBytes(folder.file("three.qvw"), floatBytes({60, 0, 0, 0, 441, -441, 882, -882}));
    r.host.tempo = 60.0;
    chooseFile(folder.file("three.qvw"));
    EXPECT_EQ(messagesToGui(r), (std::vector<Message>{{"file", withNul(folder.file("three.qvw"))}}));
    EXPECT_EQ(r.module().recordTempoInverse, 1.0f / 60.0f);
    const Frames f = r.run(900);
    EXPECT_EQ(r.module().recordedLength, 6);
    EXPECT_EQ(f.rec[0], 0.5f);
    EXPECT_EQ(f.x[0], 0.0f);
    EXPECT_EQ(f.x[441], 441.0f);
    EXPECT_EQ(f.y[882], -882.0f);
    EXPECT_EQ(f.rec[883], 0.0f);
}

TEST_F(PatternFiles, ARecordingSavedAndLoadedBackPlaysTheSame) {
    recordPoints(5);
    guiSave(r, folder.file("round.qvw"));
    r.press(play);
    const Frames original = r.run(2500);

    RecorderHost other;
    other.start(64);
    other.run(66);
    other.host.filePath = folder.file("round.qvw");
    other.setText(fileName, "round.qvw");
    const Frames loaded = other.run(2500);
    EXPECT_EQ(bitsOf(loaded.x), bitsOf(original.x));
    EXPECT_EQ(bitsOf(loaded.y), bitsOf(original.y));
    EXPECT_EQ(bitsOf(loaded.rec), bitsOf(original.rec));
}

TEST_F(PatternFiles, ALargerFileGrowsTheBufferAndASmallerOneKeepsIt) {
    RecorderHost small;
    small.start(64, 1000.0f);  // 270 floats
    std::vector<float> values(1001, 0.5f);
    values[0] = 120.0f;
    writeBytes(folder.file("large.qvw"), floatBytes(values));
    small.host.filePath = folder.file("large.qvw");
    small.setText(fileName, "large.qvw");
    EXPECT_EQ(small.module().capacity, 1001);
    EXPECT_EQ(small.module().lastPairStart, 999);
    small.run(1);
    EXPECT_EQ(small.module().recordedLength, 999);

    writeBytes(folder.file("small.qvw"), floatBytes({120, 0, 1, 2}));
    small.host.filePath = folder.file("small.qvw");
    small.setText(fileName, "small.qvw");
    EXPECT_EQ(small.module().capacity, 1001);
    small.run(100);
    // A later recording uses all of the larger buffer.
    small.press(record);
    const int64_t start = small.host.clock;
    small.run(500 * 11, [start](int64_t clock) {
        return std::pair{static_cast<float>(clock - start), 0.0f};
    });
    small.run(2);
    EXPECT_EQ(small.module().recordedLength, 998);
}

TEST_F(PatternFiles, AFileThatCannotBeOpenedIsIgnored) {
    const int32_t modeBefore = r.module().mode;
    chooseFile(folder.file("missing.qvw"));
    EXPECT_TRUE(messagesToGui(r).empty());
    EXPECT_EQ(r.module().mode, modeBefore);
    chooseFile(folder.path());  // a folder is no pattern file
    EXPECT_TRUE(messagesToGui(r).empty());
}

TEST_F(PatternFiles, AnEmptyFileNameClearsThePattern) {
    writeBytes(folder.file("three.qvw"), floatBytes({120, 0, 1, 1, 2, 2, 3, 3}));
    chooseFile(folder.file("three.qvw"));
    r.run(500);
    r.setText(fileName, "");
    const RecorderModule& m = r.module();
    EXPECT_EQ(m.mode, Mode::Idle);
    EXPECT_EQ(m.lastMode, Mode::Playing);
    EXPECT_EQ(m.currentX, 0.0f);
    for (int32_t i = 0; i < m.capacity; ++i) ASSERT_EQ(m.pattern[i], 0.0f) << i;
    // The stop sequence follows at the next sample, holding 0.
    const Frames f = r.run(70);
    EXPECT_EQ(f.x[0], 0.0f);
    EXPECT_EQ(f.rec[0], 0.0f);
}

TEST_F(PatternFiles, AFileNameEventWhileSavingDoesNotLoad) {
    writeBytes(folder.file("three.qvw"), floatBytes({120, 0, 1, 1, 2, 2, 3, 3}));
    r.module().saving = true;
    chooseFile(folder.file("three.qvw"));
    EXPECT_EQ(std::string(r.module().patternPath), folder.file("three.qvw"));
    EXPECT_EQ(r.module().mode, Mode::Idle);
    EXPECT_TRUE(messagesToGui(r).empty());
}

TEST_F(PatternFiles, OtherMessageIdsAreIgnored) {
    const std::string data = withNul(folder.file("x.qvw"));
    r.host.plug()->dispatch(r.host.plug(), SE_EV_MESSAGE_FROM_GUI, static_cast<int32_t>(data.size()),
                            SE_FOURCC('f', 'i', 'l', 'e'), const_cast<char*>(data.data()), 0.0f);
    EXPECT_TRUE(folder.contents().empty());
    EXPECT_TRUE(messagesToGui(r).empty());
}

// Short files, broken tempo words and files larger than the buffer load without a check; playback and a
// later save stay inside the buffer, and a save writes back the whole floats that were loaded.
TEST_F(PatternFiles, BrokenFilesStayInsideTheBuffer) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::vector<uint8_t>> files;
    for (size_t size = 0; size < 8; ++size) files.push_back(std::vector<uint8_t>(size, 0x41));
    for (float word : {0.0f, inf, nan, -1.0f}) files.push_back(floatBytes({word, 0, 1, 2, 3, 4, 5, 6}));
    files.push_back(floatBytes({120, 0, 1, 2, 3, 4, 5}));  // an odd number of floats
    std::vector<float> large(20001, 0.25f);
    files.push_back(floatBytes(large));
    for (size_t k = 0; k < files.size(); ++k) {
        for (float adjust : {-3.0f, 0.0f, 10.0f, 25.0f}) {
            RecorderHost host;
            host.start(64);
            host.set(loop, true);
            host.set(startAdj, adjust);
            host.set(endAdj, 10.0f - adjust);
            const std::string path = folder.file("broken" + std::to_string(k) + ".qvw");
            writeBytes(path, files[k]);
            host.host.filePath = path;
            host.setText(fileName, "broken.qvw");
            const Frames f = host.run(3000);
            const int32_t loadedFloats = static_cast<int32_t>(files[k].size() / 4);
            EXPECT_EQ(host.module().recordedLength, loadedFloats - 2) << k;
            for (float x : f.x) ASSERT_FALSE(std::isinf(x)) << k;
            guiSave(host, path + ".saved");
            const std::vector<uint8_t> saved = readBytes(path + ".saved");
            EXPECT_EQ(saved, std::vector<uint8_t>(files[k].begin(), files[k].begin() + 4 * loadedFloats))
                << k;
        }
    }
}

// A file with a point that is not a number (NaN or an infinity, X or Y, anywhere) is ignored as one that
// cannot be opened: the buffer, the mode and the range stay, and no "file" is sent. The tempo word and
// the reserved word are not points and are taken as they are.
TEST_F(PatternFiles, FilesWithPointsThatAreNotNumbersAreIgnored) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    recordPoints(3);
    const std::vector<float> before(r.module().pattern.get(), r.module().pattern.get() + r.module().capacity);
    std::vector<float> large(20001, 0.5f);
    large[0] = 120.0f;
    large[19999] = -inf;
    const std::vector<std::vector<float>> refused = {
        {120, 0, nan, 1}, {120, 0, 1, inf}, {120, 0, 1, 2, 3, 4, -inf, 5}, {120, 0, 1, 2, 3, nan}, large};
    for (size_t k = 0; k < refused.size(); ++k) {
        r.host.clearCalls();
        writeBytes(folder.file("refused.qvw"), floatBytes(refused[k]));
        chooseFile(folder.file("refused.qvw"));
        EXPECT_TRUE(messagesToGui(r).empty()) << k;
        EXPECT_EQ(r.module().mode, Mode::Idle) << k;
        EXPECT_EQ(r.module().capacity, 13200) << k;
        EXPECT_EQ(
            std::vector<float>(r.module().pattern.get(), r.module().pattern.get() + r.module().capacity),
            before)
            << k;
        r.run(100);
        EXPECT_EQ(r.module().recordedLength, 6) << k;
    }
    for (const std::vector<float>& accepted :
         std::vector<std::vector<float>>{{nan, 0, 1, 2}, {120, inf, 1, 2}, {inf, nan, 1, 2, 3, 4}}) {
        writeBytes(folder.file("accepted.qvw"), floatBytes(accepted));
        chooseFile(folder.file("accepted.qvw"));
        const Frames f = r.run(1000);
        EXPECT_EQ(r.module().recordedLength, static_cast<int32_t>(accepted.size()) - 2);
        for (float x : f.x) ASSERT_TRUE(std::isfinite(x) || unwritten(x));
    }
}

TEST_F(PatternFiles, ASecondActivationBoundsWhatIsSaved) {
    std::vector<float> large(20000, 0.75f);
    large[0] = 120.0f;
    writeBytes(folder.file("large.qvw"), floatBytes(large));
    chooseFile(folder.file("large.qvw"));
    r.run(10);
    ASSERT_EQ(r.module().recordedLength, 19998);
    r.host.activate();  // a fresh buffer of 13200 floats; the recorded length stays
    r.run(5000);
    guiSave(r, folder.file("after.qvw"));
    EXPECT_EQ(readBytes(folder.file("after.qvw")).size(), 13200u * 4);
}

// Real file-system refusals: a folder or file that cannot be written.
TEST_F(PatternFiles, AReadOnlyFolderSendsRdon) {
    const std::string locked = folder.file("locked");
    std::filesystem::create_directory(locked);
    if (!folder.makeReadOnly(locked)) GTEST_SKIP() << "cannot make a folder read-only here";
    guiSave(r, locked + "/new.qvw");
    EXPECT_EQ(messagesToGui(r), (std::vector<Message>{{"rdon", withNul(locked + "/new.qvw")}}));
    EXPECT_TRUE(std::filesystem::is_empty(locked));
    EXPECT_FALSE(r.module().saving);
}

TEST_F(PatternFiles, AReadOnlyFileSendsRdonAndStaysAsItWas) {
    const std::string path = folder.file("kept.qvw");
    const std::vector<uint8_t> before = floatBytes({90, 0, 5, 6});
    writeBytes(path, before);
    if (!folder.makeReadOnly(path)) GTEST_SKIP() << "cannot make a file read-only here";
    recordPoints(3);
    guiSave(r, path);
    EXPECT_EQ(messagesToGui(r), (std::vector<Message>{{"rdon", withNul(path)}}));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"kept.qvw"});
}

// Saves a plain write allows are made: a writable file in a folder that takes no new file is written in
// place, and a name as long as the system takes (255 bytes) is saved.
TEST_F(PatternFiles, SavesTheSystemAllowsAreMade) {
    const std::string locked = folder.file("locked");
    std::filesystem::create_directory(locked);
    writeBytes(locked + "/kept.qvw", floatBytes({90, 0, 5, 6}));
    if (!folder.makeReadOnly(locked)) GTEST_SKIP() << "cannot make a folder read-only here";
    recordPoints(3);
    const std::vector<uint8_t> recording = floatBytes({120, 0, 0, -0.0f, 442, -442, 884, -884});
    const std::string longName = std::string(251, 'n') + ".qvw";
    guiSave(r, locked + "/kept.qvw");
    guiSave(r, folder.file(longName));
    EXPECT_TRUE(messagesToGui(r).empty());
    EXPECT_EQ(readBytes(locked + "/kept.qvw"), recording);
    EXPECT_EQ(readBytes(folder.file(longName)), recording);
}

// A link another user planted in a sticky folder writable by everyone is not saved through: "rdon".
TEST_F(PatternFiles, ALinkPlantedInASharedFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
    const std::string shared = folder.file("shared");
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::vector<uint8_t> victim = floatBytes({90, 0, 5, 6});
    writeBytes(folder.file("victim.qvw"), victim);
    std::filesystem::create_symlink(folder.file("victim.qvw"), shared + "/take.qvw");
    ASSERT_EQ(::lchown((shared + "/take.qvw").c_str(), 65534, 65534), 0);
    recordPoints(2);
    guiSave(r, shared + "/take.qvw");
    EXPECT_EQ(messagesToGui(r), (std::vector<Message>{{"rdon", withNul(shared + "/take.qvw")}}));
    EXPECT_EQ(readBytes(folder.file("victim.qvw")), victim);
}

TEST_F(PatternFiles, OtherFailuresSendUerrWithTheSystemsCode) {
    guiSave(r, folder.file("no-such-folder/x.qvw"));
    guiSave(r, folder.path());
    EXPECT_EQ(messagesToGui(r), (std::vector<Message>{errorMessage(std::to_string(ENOENT)),
                                                      errorMessage(std::to_string(EISDIR))}));
}

TEST_F(PatternFiles, ANameThatDoesNotFitIsRefusedNotCut) {
    // 299 characters and the NUL fit.
    std::string fits = folder.path() + "/";
    const std::string sub = fits + std::string(120, 'a');
    ASSERT_LT(sub.size(), 250u) << "the temporary folder's name is too long for this test";
    std::filesystem::create_directory(sub);
    fits = sub + "/" + std::string(299 - sub.size() - 1 - 4, 'b') + ".qvw";
    ASSERT_EQ(fits.size(), 299u);
    guiSave(r, fits);
    EXPECT_TRUE(std::filesystem::exists(fits));
    EXPECT_TRUE(messagesToGui(r).empty());

    const std::string tooLong = fits.substr(0, fits.size() - 4) + "c.qvw";
    guiSave(r, tooLong);
    EXPECT_FALSE(std::filesystem::exists(tooLong));
    EXPECT_EQ(messagesToGui(r), (std::vector<Message>{errorMessage(std::to_string(ENAMETOOLONG))}));
    EXPECT_EQ(std::string(r.module().patternPath), fits);
}

TEST_F(PatternFiles, APathWithoutItsNulIsTakenAsTheBytesGiven) {
    const std::string path = folder.file("bare.qvw");
    r.host.plug()->dispatch(r.host.plug(), SE_EV_MESSAGE_FROM_GUI, static_cast<int32_t>(path.size()), saveId,
                            const_cast<char*>(path.data()), 0.0f);
    EXPECT_EQ(readBytes(path).size(), 8u);
}

// A save message without data (no path came back) copied from a null pointer before; it now names the
// empty path, which cannot be created, and the failure is reported as any other.
TEST_F(PatternFiles, ASaveMessageWithoutDataReportsTheFailedSave) {
    r.host.plug()->dispatch(r.host.plug(), SE_EV_MESSAGE_FROM_GUI, 0, saveId, nullptr, 0.0f);
    EXPECT_EQ(std::string(r.module().patternPath), "");
    EXPECT_EQ(messagesToGui(r), (std::vector<Message>{errorMessage(std::to_string(ENOENT))}));
    EXPECT_TRUE(folder.contents().empty());
}

TEST_F(PatternFiles, AFailedSaveReportsItsErrorAndKeepsThePreviousFile) {
    using Step = FailingFiles::Step;
    using Kind = platform::FileError::Kind;
    struct Case {
        Step step;
        platform::FileError error;
        Message message;
        bool inPlace = false;  // in a folder that takes no new file; the step fails once
    };
    const std::string path = folder.file("previous.qvw");
    const Case cases[] = {
        {Step::create, {Kind::accessDenied, 5}, {"rdon", withNul(path)}},
        {Step::create, {Kind::readOnly, 30}, {"rdon", withNul(path)}},
        {Step::create, {Kind::other, 32}, errorMessage("32")},  // a sharing violation
        {Step::write, {Kind::readOnly, 6009}, {"rdon", withNul(path)}},
        {Step::write, {Kind::accessDenied, 13}, {"rdon", withNul(path)}},
        {Step::write, {Kind::other, 28}, errorMessage("28")},  // no space left
        {Step::flush, {Kind::other, 5}, errorMessage("5")},
        {Step::close, {Kind::other, 122}, errorMessage("122")},
        {Step::commit, {Kind::other, 18}, errorMessage("18")},
        {Step::write, {Kind::other, 4294967295u}, errorMessage("")},  // no room for its ten digits
        {Step::length, {Kind::other, 27}, errorMessage("27"), true},  // beyond the file-size limit
        {Step::write, {Kind::other, 5}, errorMessage("5"), true},
        {Step::flush, {Kind::other, 5}, errorMessage("5"), true},
    };
    recordPoints(3);
    const std::vector<float> recorded(r.module().pattern.get(), r.module().pattern.get() + 8);
    const std::vector<uint8_t> previous = floatBytes({100, 0, 7, 7});
    for (const Case& c : cases) {
        writeBytes(path, previous);
        FailingFiles files(c.step, c.error, c.inPlace, c.inPlace ? 1 : -1);
        r.module().useFiles(files);
        r.host.clearCalls();
        guiSave(r, path);
        r.module().useFiles(platform::systemFiles());
        EXPECT_EQ(messagesToGui(r), std::vector<Message>{c.message}) << static_cast<int>(c.step);
        EXPECT_EQ(readBytes(path), previous) << static_cast<int>(c.step);
        EXPECT_EQ(folder.contents(), std::vector<std::string>{"previous.qvw"}) << static_cast<int>(c.step);
        EXPECT_FALSE(r.module().saving);
        EXPECT_EQ(std::vector<float>(r.module().pattern.get(), r.module().pattern.get() + 8), recorded);
    }
    // Without a failure the same save replaces the file.
    guiSave(r, path);
    EXPECT_EQ(readBytes(path), floatBytes({120, 0, 0, -0.0f, 442, -442, 884, -884}));
}

}  // namespace
