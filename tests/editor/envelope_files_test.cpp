// Envelope files through the editor: the bytes on disk, the dialogs as they are set up, the save loop
// with its error boxes, the extension rules, and loads of good, short, long and broken files.
#include "envelope_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "editor_pins.h"
#include "failing_files.h"
#include "gui_fake_host.h"
#include "node_text.h"
#include "recording_canvas.h"
#include "scripted_dialogs.h"
#include "temporary_folder.h"

namespace {

using Kind = platform::FileError::Kind;

// The length is passed because the text has zero bytes inside; taken as a plain C string it would
// end after "Files". 32 characters, a zero, the 5 of the pattern and two closing zeros make 40,
// the double-zero ending that Windows file dialogs expect of a filter.
const std::string filterBytes("Quorvanta 8-Stage Envelope Files\0*.qv8\0\0", 40);
const std::string accessDenied = "Access to file has been denied.\nPlease use a different file name.";
const std::string readOnly = "File is read only.\nPlease use a different file name.";
const std::string caption = "Error: File not saved";

// Copies the record as it lies in memory, so a comparison covers the derived stage arrays as well
// as the nodes and segment fields, and a NaN compares by its bits instead of being unequal to
// itself.
std::vector<uint8_t> bytesOf(const EnvelopeShape& shape) {
    std::vector<uint8_t> bytes(sizeof shape);
    std::memcpy(bytes.data(), &shape, sizeof shape);
    return bytes;
}

// Builds the bytes by shifting, so the expected file content does not depend on the byte order of
// the machine running the test. 100.0f has the bits 0x42C80000 and gives 00 00 C8 42.
std::vector<uint8_t> littleEndian(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 24)};
}

// A shape unlike the constructor's: an attack, a decay to a sustain, a release, four stages in use.
EnvelopeShape editedShape() {
    // The stage arrays are not filled here: they keep what the constructor gives them until
    // nodetext::buildEnvParams derives them from the nodes.
    EnvelopeShape shape;
    const NodePoint nodes[] = {{0, 100},  {5, 0},    {30, 60},   {65, 100}, {75, 100},
                               {85, 100}, {95, 100}, {105, 100}, {115, 100}};
    std::copy(std::begin(nodes), std::end(nodes), shape.nodePoints);
    shape.sustainSeg = 2;
    shape.endSeg = 4;
    shape.modulatedSeg = 1;
    shape.modulationType = 1;
    shape.invert = 1;
    // Differs from the 0 that the editor's Amp/Mod pin holds in these tests, so a load that
    // wrongly applied the file's value would show.
    shape.ampMod = 1;
    return shape;
}

// Gives each test an initialised editor whose dialogs are answered from a script and whose files
// lie in a temporary folder. Answers must be queued before the button is released, because the
// dialog runs inside that pin change.
class EnvelopeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        editor().useDialogs(dialogs);
        editor().initialise(false);
        // Drops the calls made by construction and initialise, so the counts and orders a test
        // checks start with its own actions.
        host.calls.clear();
    }
    GuiModule& editor() { return host.editor(); }

    // A button's press and release, as the host reports them.
    void press(int32_t pin) {
        // setInt only stores the value in the fake host; the editor hears of it through change().
        // The 1 opens nothing, and the return to 0 starts the save or load.
        host.setInt(pin, 1);
        host.change(pin);
        host.setInt(pin, 0);
        host.change(pin);
    }
    // Queues a single answer. A save that is refused asks again, so tests of failures queue their
    // own answers, closing with a cancel or a path that works.
    void saveAs(const std::string& path) {
        dialogs.confirm(path);
        press(editorpin::save);
    }
    void load(const std::string& path) {
        dialogs.confirm(path);
        press(editorpin::load);
    }
    // "2=1" for each SetPinValue, in order.
    std::vector<std::string> valuesSet() const {
        // The numbers are pin indexes, and a pin set twice appears twice, so comparing the list
        // checks order and repetition as well as values.
        std::vector<std::string> sets;
        for (const GuiFakeHost::Call& call : host.callsOf(SE_GUI_SET_PIN_VALUE))
            sets.push_back(std::to_string(call.index) + "=" + std::to_string(call.value));
        return sets;
    }

    TemporaryFolder folder;
    GuiFakeHost host;
    ScriptedDialogs dialogs;
};

// Uses no fixture, because SetUp would initialise the editor and the record would no longer be as
// constructed.
TEST(EnvelopeFileBytes, TheConstructorRecordIsStoredAsItsBytes) {
    TemporaryFolder folder;
    GuiFakeHost host;  // never opened: the shape is the record as its constructor sets it
    ScriptedDialogs dialogs;
    host.editor().useDialogs(dialogs);
    dialogs.confirm(folder.file("fresh.qv8"));
    // The release alone is enough to start a save; no press has to come before it.
    host.setInt(editorpin::save, 0);
    host.change(editorpin::save);

    // 64 zero bytes are the two derived arrays of eight floats, not yet computed. Nine nodes of
    // two floats add 72 and six 16-bit fields add 12, which makes the 148 bytes of a file.
    std::vector<uint8_t> expected(64, 0);
    for (int k = 0; k < 9; ++k) {
        for (uint8_t b : littleEndian(10.0f * static_cast<float>(k))) expected.push_back(b);
        for (uint8_t b : littleEndian(100.0f)) expected.push_back(b);
    }
    for (uint8_t b : {0x08, 0x00, 0x07, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})
        expected.push_back(b);
    const std::vector<uint8_t> bytes = readBytes(folder.file("fresh.qv8"));
    EXPECT_EQ(bytes, expected);
    // Stops the test here if the size is wrong, since the slices below would otherwise run past
    // the end of a shorter file.
    ASSERT_EQ(bytes.size(), 148u);
    // Node 0 starts right after the stage arrays: time 0, then 100.0f as 00 00 C8 42.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 64, bytes.begin() + 72),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x42}));
    // Node 8 is the last one, at 64 + 8 * 8 = 128: time 80.0f (0x42A00000), then 100.0f again.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 128, bytes.begin() + 136),
              (std::vector<uint8_t>{0x00, 0x00, 0xA0, 0x42, 0x00, 0x00, 0xC8, 0x42}));
    EXPECT_EQ(host.textsSentTo(editorpin::fileName), std::vector<std::string>{"fresh.qv8"});
    EXPECT_EQ(host.redraws(), 0) << "a save draws nothing";
}

TEST_F(EnvelopeFiles, TheSaveDialogStartsAtTheCurrentFile) {
    // The resolved path and the pin's own text differ on purpose: the dialog's start path must
    // come from the host's answer to ResolveFileName, its start title from the pin.
    host.resolvedName = u"/patches/Envelope001.qv8";
    host.setText(editorpin::fileName, "Bass.qv8");
    host.change(editorpin::fileName);
    saveAs(folder.file("Bass.qv8"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].filter, filterBytes);
    EXPECT_EQ(dialogs.shown[0].setup(),
              "save index=0 flags=0x2000A file=300 title=260 struct=76 "
              "start=\"/patches/Envelope001.qv8\" startTitle=\"Bass.qv8\"");
    EXPECT_EQ(readBytes(folder.file("Bass.qv8")), bytesOf(editor().shape));
}

// Four places keep the name and they differ: the disk and filePath have the extension added, while
// fileName, the pin and fileTitle keep what was typed. For "Lead" that is "Lead.qv8" against
// "Lead".
TEST_F(EnvelopeFiles, TheExtensionIsAddedToThePathAndThePinGetsTheNameAsTyped) {
    struct Case {
        std::string typed;
        std::string saved;
    };
    const Case cases[] = {
        {"Lead", "Lead.qv8"},
        {"Lead.qv8", "Lead.qv8"},
        {"Lead.QV8", "Lead.QV8.qv8"},  // the test is case-sensitive
        {".qv8", ".qv8"},              // the test looks at the whole path, which is longer than four
        {"Lead.qv8.bak", "Lead.qv8.bak.qv8"},
    };
    for (const Case& c : cases) {
        saveAs(folder.file(c.typed));
        EXPECT_EQ(folder.contents(), std::vector<std::string>{c.saved}) << c.typed;
        EXPECT_EQ(editor().fileName, c.typed);
        EXPECT_EQ(host.text(editorpin::fileName), c.typed);
        EXPECT_EQ(std::string(editor().filePath), folder.file(c.saved));
        EXPECT_EQ(std::string(editor().fileTitle), c.typed) << "the title stays as the dialog wrote it";
        // Removed so that the next round again finds a single file; "Lead" and "Lead.qv8" are
        // saved under the same name and could otherwise hide each other's result.
        std::filesystem::remove(folder.file(c.saved));
    }
}

TEST(EnvelopeFileNames, HasEnvelopeExtension) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // A name passes when it is longer than four characters and its last four are exactly ".qv8".
    // "a.qv8" has five and passes, ".qv8" has four and fails, and "a.qv80" ends in "qv80".
    const Case cases[] = {{"", false},        {"qv8", false},           {".qv8", false}, {"a.qv8", true},
                          {"a.QV8", false},   {"a.qv8 ", false},        {"aqv8", false}, {"a.qv80", false},
                          {"/x/y.qv8", true}, {"Envelope001.qv8", true}};
    for (const Case& c : cases) EXPECT_EQ(GuiModule::hasEnvelopeExtension(c.name), c.accepted) << c.name;
}

TEST_F(EnvelopeFiles, EveryFailedSaveShowsItsBoxAsksAgainAndKeepsThePreviousFile) {
    using Step = FailingFiles::Step;
    struct Case {
        Step step;
        platform::FileError error;
        std::string text;
        bool inPlace = false;  // in a folder that takes no new file; the step fails once
    };
    // The kind chooses the text, not the code: readOnly gives the same box with 30 and with 6009.
    // With kind other the code itself is shown.
    const Case cases[] = {
        {Step::create, {Kind::accessDenied, 5}, accessDenied},
        {Step::create, {Kind::readOnly, 30}, readOnly},
        {Step::create, {Kind::other, 32}, "File error 32"},  // a sharing violation
        {Step::write, {Kind::readOnly, 6009}, readOnly},
        {Step::write, {Kind::other, 28}, "File error 28"},  // no space left
        {Step::flush, {Kind::other, 5}, "File error 5"},
        {Step::close, {Kind::other, 122}, "File error 122"},
        {Step::commit, {Kind::other, 18}, "File error 18"},
        {Step::write, {Kind::other, 0xFFFFFFFFu}, "File error -1"},  // shown as a signed number
        {Step::write, {Kind::other, 5}, "File error 5", true},
        {Step::flush, {Kind::other, 5}, "File error 5", true},
    };
    const std::string path = folder.file("previous.qv8");
    // A filler that no saved shape produces, so a partly written file cannot pass for the old one.
    const std::vector<uint8_t> previous(148, 0x5A);
    editor().shape = editedShape();
    for (const Case& c : cases) {
        // Written anew for each case, so one case's damage cannot reach the next.
        writeBytes(path, previous);
        // The last argument is how often the step fails: once for the in-place cases, -1 for the
        // others. The old bytes must be back afterwards in both.
        FailingFiles files(c.step, c.error, c.inPlace, c.inPlace ? 1 : -1);
        editor().useFiles(files);
        // Assigned in place, because the editor keeps using this same object; it clears the boxes
        // and dialogs of the previous case.
        dialogs = ScriptedDialogs();
        host.calls.clear();
        // Chosen without its extension, so the save has to arrive at previous.qv8 by itself. The
        // cancel answers the dialog that opens after the error box; without it the loop would have
        // no scripted way to end.
        dialogs.confirm(folder.file("previous"));
        dialogs.cancel();
        press(editorpin::save);
        // The failing files live only for this round, so the editor gets the system's back before
        // they are destroyed, and before an ASSERT below can leave the test.
        editor().useFiles(platform::systemFiles());

        ASSERT_EQ(dialogs.boxes.size(), 1u) << c.text;
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
        EXPECT_EQ(dialogs.boxes[0].caption, caption);
        EXPECT_EQ(dialogs.boxes[0].style, 0u);
        EXPECT_EQ(dialogs.shown.size(), 2u) << "the save dialog opens again; cancelling it ends the save";
        EXPECT_EQ(readBytes(path), previous) << c.text;
        EXPECT_EQ(folder.contents(), std::vector<std::string>{"previous.qv8"}) << "no temporary file stays";
        EXPECT_EQ(editor().fileName, "Envelope001.qv8") << "a failed save keeps the name";
        EXPECT_EQ(std::string(editor().filePath), path) << "and the path last chosen, with its extension";
        EXPECT_TRUE(host.textsSentTo(editorpin::fileName).empty());
    }
}

TEST_F(EnvelopeFiles, ReadOnlyFoldersAndFilesAreRefusedUntilAnotherNameIsChosen) {
    const std::string lockedFolder = folder.file("locked");
    std::filesystem::create_directory(lockedFolder);
    const std::string lockedFile = folder.file("kept.qv8");
    const std::vector<uint8_t> previous(148, 0x11);
    writeBytes(lockedFile, previous);
    // Skips where the permission does not take hold, since the refusals below could not happen
    // there.
    if (!folder.makeReadOnly(lockedFolder) || !folder.makeReadOnly(lockedFile))
        GTEST_SKIP() << "this system cannot make paths read-only";

    dialogs.confirm(lockedFolder + "/new");
    // This file's own folder is writable, and on POSIX systems a rename could replace a read-only
    // file there. The refusal therefore has to come from the file's own permission.
    dialogs.confirm(lockedFile);
    dialogs.confirm(folder.file("other"));
    press(editorpin::save);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text, accessDenied);
    EXPECT_EQ(dialogs.boxes[1].text, accessDenied) << "a read-only file is refused as creating it would be";
    EXPECT_EQ(dialogs.shown.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(lockedFolder));
    EXPECT_EQ(readBytes(lockedFile), previous);
    EXPECT_EQ(readBytes(folder.file("other.qv8")), bytesOf(editor().shape));
    // The two refused names are not sent to the pin; it hears only of the save that worked.
    EXPECT_EQ(host.textsSentTo(editorpin::fileName), std::vector<std::string>{"other"});
}

// Saves a plain write allows are made: a writable file in a folder that takes no new file is written in
// place, and a name as long as the system takes (255 bytes with the extension) is saved.
TEST_F(EnvelopeFiles, SavesTheSystemAllowsAreMade) {
    const std::string lockedFolder = folder.file("locked");
    std::filesystem::create_directory(lockedFolder);
    // Has to be written before the folder is locked, which would refuse a new file.
    writeBytes(lockedFolder + "/kept.qv8", std::vector<uint8_t>(148, 0x11));
    if (!folder.makeReadOnly(lockedFolder)) GTEST_SKIP() << "this system cannot make folders read-only";
    // 251 and the 4 of the extension make 255. The whole path must also stay within the 299
    // characters a save accepts, which leaves 43 for the temporary folder's path.
    const std::string longName(251, 'n');
    editor().shape = editedShape();
    dialogs.confirm(lockedFolder + "/kept");
    press(editorpin::save);
    dialogs.confirm(folder.file(longName));
    press(editorpin::save);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(readBytes(lockedFolder + "/kept.qv8"), bytesOf(editor().shape));
    EXPECT_EQ(readBytes(folder.file(longName + ".qv8")), bytesOf(editor().shape));
    EXPECT_EQ(host.textsSentTo(editorpin::fileName), (std::vector<std::string>{"kept", longName}));
}

// A link another user planted in a sticky folder writable by everyone is not saved through: the
// access-denied box, and the dialog again.
TEST_F(EnvelopeFiles, ALinkPlantedInASharedFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
    const std::string shared = folder.file("shared");
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::vector<uint8_t> victim(148, 0x22);
    writeBytes(folder.file("victim.qv8"), victim);
    std::filesystem::create_symlink(folder.file("victim.qv8"), shared + "/take.qv8");
    // lchown changes the owner of the link itself, where chown would follow it to the file it
    // points to.
    ASSERT_EQ(::lchown((shared + "/take.qv8").c_str(), 65534, 65534), 0);
    // The name already ends in ".qv8", so nothing is added and the save meets the link itself.
    dialogs.confirm(shared + "/take.qv8");
    dialogs.cancel();
    press(editorpin::save);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, accessDenied);
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(readBytes(folder.file("victim.qv8")), victim);
}

TEST_F(EnvelopeFiles, APathWithoutRoomForTheExtensionIsRefusedNotCut) {
    // Folders deep enough that the chosen path has 295 or 296 characters before its extension.
    std::string deep = folder.path();
    while (deep.size() < 240) deep += "/" + std::string(std::min<size_t>(100, 240 - deep.size()), 'd');
    // Each folder name has at most 100 characters, well below the usual limit of 255 for one name,
    // so it is the length of the whole path that is tested.
    std::filesystem::create_directories(deep);
    // 295 characters, 4 of extension and the closing zero fill the dialog's 300-character file
    // buffer exactly. One more letter makes 301, and that path is refused.
    const std::string fits = deep + "/" + std::string(295 - deep.size() - 1, 'f');
    const std::string tooLong = fits + "g";
    ASSERT_EQ(fits.size(), 295u);

    dialogs.confirm(tooLong);
    dialogs.confirm(fits);
    press(editorpin::save);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // The code for a name that is too long differs between systems, so the expected text is built
    // from the platform layer's own value.
    EXPECT_EQ(dialogs.boxes[0].text, "File error " + std::to_string(platform::nameTooLongError().systemCode));
    EXPECT_FALSE(std::filesystem::exists(tooLong));
    EXPECT_EQ(readBytes(fits + ".qv8").size(), 148u) << "a path of 299 characters is saved";
    EXPECT_EQ(std::string(editor().filePath), fits + ".qv8");
}

TEST_F(EnvelopeFiles, ANameTooLongForTheTitleBufferStartsTheDialogsWithoutIt) {
    // 300 characters do not fit the title buffer of 260. Both dialogs must still open, with an
    // empty title instead of a shortened name and without an error box.
    host.setText(editorpin::fileName, std::string(300, 'n'));
    host.change(editorpin::fileName);
    dialogs.cancel();
    dialogs.cancel();
    press(editorpin::save);
    press(editorpin::load);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].title, "");
    EXPECT_EQ(dialogs.shown[1].title, "");
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(EnvelopeFiles, ButtonsActOnTheirRelease) {
    // Both buttons are held down at once; save is never released here, so the one dialog that
    // appears can only be the load's.
    host.setInt(editorpin::save, 1);
    host.change(editorpin::save);
    host.setInt(editorpin::load, 1);
    host.change(editorpin::load);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(host.redraws(), 0);
    host.setInt(editorpin::load, 0);
    host.change(editorpin::load);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(dialogs.shown[0].save);
    EXPECT_EQ(host.redraws(), 1) << "the editor redraws after a load, even a cancelled one";
    EXPECT_TRUE(host.callsOf(SE_GUI_SET_PIN_VALUE).empty()) << "a cancelled load changes nothing";
    EXPECT_TRUE(host.callsOf(SE_GUI_SET_PIN_TEXT).empty());
}

TEST_F(EnvelopeFiles, LoadingSendsTheShapeOnButKeepsAmpMod) {
    writeBytes(folder.file("edited.qv8"), bytesOf(editedShape()));
    host.setText(editorpin::fileName, "Start.qv8");
    host.change(editorpin::fileName);
    // Forgets the calls caused by the name change, so the order checked below is that of the load.
    host.calls.clear();
    load(folder.file("edited.qv8"));

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].filter, filterBytes);
    EXPECT_EQ(dialogs.shown[0].setup(),
              "open index=1 flags=0x1800 file=300 title=260 struct=76 "
              "start=\"Start.qv8\" startTitle=\"Start.qv8\"");

    // The texts first ("EnvParams", then "nodes"), then the five segment pins in order; Amp/Mod is read.
    EnvelopeShape expected = editedShape();
    const std::string envParams = nodetext::buildEnvParams(expected, 44100.0f);
    // front() allows further "EnvParams" texts after the first, while the "nodes" text must be
    // sent exactly once.
    EXPECT_EQ(host.textsSentTo(editorpin::envParams).front(), envParams);
    EXPECT_EQ(host.textsSentTo(editorpin::nodes), std::vector<std::string>{nodetext::buildNodes(expected)});
    // Pins 2 to 6 are modulatedSeg, modulationType, sustainSeg, endSeg and invert; the last test
    // of odd segment values shows the same order with five different numbers.
    EXPECT_EQ(valuesSet(), (std::vector<std::string>{"2=1", "3=1", "4=2", "5=4", "6=1"}));
    EXPECT_EQ(host.intValue(editorpin::ampMod), 0);
    EXPECT_EQ(editor().shape.ampMod, 0) << "the file's Amp/Mod 1 is not applied";
    EXPECT_EQ(editor().shape.endSeg, 4);
    EXPECT_EQ(editor().fileName, "edited.qv8");
    EXPECT_EQ(host.text(editorpin::fileName), "edited.qv8");
    EXPECT_EQ(std::string(editor().filePath), folder.file("edited.qv8"));
    EXPECT_EQ(host.calls.back().opcode, SE_GUI_REDRAW);
}

// A file's first 64 bytes are derived data and must not be believed. Two files with the same nodes
// but different wrong stage values, one of them NaN, have to give the same record and the same
// text.
TEST_F(EnvelopeFiles, TheStoredStageValuesAreRecomputed) {
    EnvelopeShape first = editedShape();
    EnvelopeShape second = editedShape();
    for (int k = 0; k < 8; ++k) {
        first.stageLevels[k] = 7.0f;
        second.stageRates[k] = std::numeric_limits<float>::quiet_NaN();
    }
    writeBytes(folder.file("first.qv8"), bytesOf(first));
    writeBytes(folder.file("second.qv8"), bytesOf(second));
    load(folder.file("first.qv8"));
    const std::vector<uint8_t> afterFirst = bytesOf(editor().shape);
    const std::string envParams = host.text(editorpin::envParams);
    load(folder.file("second.qv8"));
    EXPECT_EQ(bytesOf(editor().shape), afterFirst);
    EXPECT_EQ(host.text(editorpin::envParams), envParams);
    EnvelopeShape expected = editedShape();
    // Called for its side effect: it writes the stage levels and rates into the shape it is given,
    // and the text it returns is not needed.
    nodetext::buildEnvParams(expected, 44100.0f);
    const std::vector<uint8_t> derived = bytesOf(expected);
    EXPECT_EQ(std::vector<uint8_t>(afterFirst.begin(), afterFirst.begin() + 64),
              std::vector<uint8_t>(derived.begin(), derived.begin() + 64));
}

TEST_F(EnvelopeFiles, ShortFilesReplaceOnlyTheirBytesAndLongOnesAreCut) {
    const EnvelopeShape before = editor().shape;
    const std::vector<uint8_t> edited = bytesOf(editedShape());
    // 80 bytes: the derived arrays and nodes 0 and 1; everything after keeps its value.
    writeBytes(folder.file("short.qv8"), std::vector<uint8_t>(edited.begin(), edited.begin() + 80));
    // 64 bytes of stage arrays and two nodes of 8 bytes make the 80. Node 1 therefore takes the
    // file's level 0, while node 2 and the segment fields stay as they were.
    load(folder.file("short.qv8"));
    EXPECT_EQ(editor().shape.nodePoints[1].y, 0.0f);
    EXPECT_EQ(editor().shape.nodePoints[2].x, before.nodePoints[2].x);
    EXPECT_EQ(editor().shape.nodePoints[2].y, before.nodePoints[2].y);
    EXPECT_EQ(editor().shape.endSeg, before.endSeg);

    std::vector<uint8_t> longer = edited;
    // Only the first 148 of the 1000 bytes belong to the record; the 0xEE filler after them must
    // have no effect.
    longer.resize(1000, 0xEE);
    writeBytes(folder.file("long.qv8"), longer);
    load(folder.file("long.qv8"));
    EXPECT_EQ(std::memcmp(editor().shape.nodePoints, editedShape().nodePoints, sizeof before.nodePoints), 0);
    EXPECT_EQ(editor().shape.endSeg, 4);

    writeBytes(folder.file("empty.qv8"), {});
    const std::vector<uint8_t> current = bytesOf(editor().shape);
    load(folder.file("empty.qv8"));
    EXPECT_EQ(bytesOf(editor().shape), current);
    EXPECT_EQ(editor().fileName, "empty.qv8") << "an empty file is still the file loaded";
}

TEST_F(EnvelopeFiles, AFileThatCannotBeOpenedIsIgnoredSilently) {
    // On POSIX systems a folder can be opened for reading and fails only at the read, so it must
    // not pass for an empty file, which would change the file name.
    std::filesystem::create_directory(folder.file("folder.qv8"));
    for (const std::string name : {"missing.qv8", "folder.qv8"}) {
        host.calls.clear();
        load(folder.file(name));
        EXPECT_TRUE(host.callsOf(SE_GUI_SET_PIN_VALUE).empty()) << name;
        EXPECT_TRUE(host.callsOf(SE_GUI_SET_PIN_TEXT).empty()) << name;
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(editor().fileName, "Envelope001.qv8");
    }
}

TEST_F(EnvelopeFiles, FilesWithNodesThatAreNotNumbersAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const EnvelopeShape before = editor().shape;
    // Covers both coordinates, the first and last node, NaN and both infinities. Node 8 lies
    // beyond the shape's endSeg of 4 and still has the file refused.
    for (const auto& [node, value, isY] : {std::tuple{0, nan, false}, std::tuple{8, inf, true},
                                           std::tuple{4, -inf, false}, std::tuple{1, nan, true}}) {
        EnvelopeShape broken = editedShape();
        (isY ? broken.nodePoints[node].y : broken.nodePoints[node].x) = value;
        writeBytes(folder.file("broken.qv8"), bytesOf(broken));
        host.calls.clear();
        load(folder.file("broken.qv8"));
        // The file's other nodes are good, yet none of them is taken: a refused load leaves the
        // whole record as it was.
        EXPECT_EQ(bytesOf(editor().shape), bytesOf(before)) << node;
        EXPECT_TRUE(host.callsOf(SE_GUI_SET_PIN_TEXT).empty()) << node;
        EXPECT_TRUE(host.callsOf(SE_GUI_SET_PIN_VALUE).empty()) << node;
    }
}

TEST_F(EnvelopeFiles, SegmentFieldsOutsideTheirListsAreTakenAsTheyAreAndStayInBounds) {
    EnvelopeShape wild = editedShape();
    wild.sustainSeg = -32768;
    wild.endSeg = 32767;
    wild.modulatedSeg = 9;
    wild.modulationType = -1;
    wild.invert = 300;
    // Huge but finite, so the check that refuses NaN and infinity lets these nodes through.
    wild.nodePoints[3] = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    wild.nodePoints[5] = {-1e30f, 1e30f};
    writeBytes(folder.file("wild.qv8"), bytesOf(wild));
    load(folder.file("wild.qv8"));
    EXPECT_EQ(valuesSet(), (std::vector<std::string>{"2=9", "3=-1", "4=-32768", "5=32767", "6=300"}));
    EXPECT_EQ(editor().shape.endSeg, 32767);
    // The texts hold their eight stages and nine nodes; the panel draws without reading past them.
    const std::string envParams = host.text(editorpin::envParams);
    // Two values for each of the eight stages, each followed by a comma, make 16, whatever endSeg
    // says; an endSeg of 32767 used as a bound would give far more.
    EXPECT_EQ(std::count(envParams.begin(), envParams.end(), ','), 16);
    EXPECT_EQ(std::count(host.text(editorpin::nodes).begin(), host.text(editorpin::nodes).end(), '('), 9);
    // Painting works from the same wild fields. No live objects at the end means that what the
    // paint created on the canvas was also released.
    RecordingCanvas canvas;
    SEPanelInfo panel{400, 200, nullptr};
    editor().plug()->guiDispatch(editor().plug(), SE_GUI_EV_PAINT, 0,
                                 reinterpret_cast<intptr_t>(canvas.deviceContext()), &panel, 0);
    EXPECT_EQ(canvas.liveObjects(), 0);
    EXPECT_FALSE(canvas.log.empty());
}

TEST_F(EnvelopeFiles, ASavedShapeLoadsBackIntoAFreshEditor) {
    // The text gives time in tenths of the node's and level upwards from the bottom: (3,4) is node
    // {30, 60}, as 30 / 10 = 3 and (100 - 60) / 10 = 4.
    host.setText(editorpin::nodes, "(0,0)(0.5,10)(3,4)(6.5,0)(7.5,0)(8.5,0)(9.5,0)(10.5,0)(11.5,0)");
    host.change(editorpin::nodes);
    host.setInt(editorpin::endSeg, 2);
    host.change(editorpin::endSeg);
    host.setInt(editorpin::sustainSeg, 1);
    host.change(editorpin::sustainSeg);
    saveAs(folder.file("adsr"));

    // A second host and editor share nothing with the first, so what they show after the load can
    // only have come from the file.
    GuiFakeHost fresh;
    ScriptedDialogs freshDialogs;
    fresh.editor().useDialogs(freshDialogs);
    fresh.editor().initialise(false);
    freshDialogs.confirm(folder.file("adsr.qv8"));
    fresh.setInt(editorpin::load, 0);
    fresh.change(editorpin::load);
    EXPECT_EQ(fresh.text(editorpin::nodes), nodetext::buildNodes(editor().shape));
    EXPECT_EQ(fresh.text(editorpin::envParams), host.text(editorpin::envParams));
    EXPECT_EQ(fresh.intValue(editorpin::endSeg), 2);
    EXPECT_EQ(fresh.intValue(editorpin::sustainSeg), 1);
    // Equal bytes also cover the stage arrays, which the fresh editor computed for itself, and the
    // fields not compared above.
    EXPECT_EQ(bytesOf(fresh.editor().shape), bytesOf(editor().shape));
}

}  // namespace
