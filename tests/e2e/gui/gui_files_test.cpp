// modhost gui with file dialogs: Korvelle's envelope files and Miravent's pattern dialogs end to end,
// scripted answers checked against the dialogs' flags, message boxes on standard output, the current
// folder an open dialog moves, and a dialog answered on a terminal.
#include <gmock/gmock.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "modhost_fixture.h"
#include "read_only_paths.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs modhost's gui command on short scripts and judges it by its output, its trace and the files
// it leaves. gui() writes the script and runs the program, and traced() then picks trace lines by
// prefix; the leading number is the sample position, so 1800 follows three renders of 600. Scripts
// answer file dialogs with "dialog" lines, except in the last test, which types the answer on a
// pseudo-terminal. Entries made read-only are restored when a test ends.
const std::string accessDeniedBox =
    "message box \"Error: File not saved\" [OK]\n"
    "  Access to file has been denied.\n"
    "  Please use a different file name.\n";
// Miravent words its refusal differently from Korvelle, so the two boxes cannot share one text.
const std::string patternReadOnlyBox =
    "message box \"Error: File not saved\" [OK]\n"
    "  File is read only, or access has been denied.\n"
    "  Please use a different file name.\n";

const char* const adsrPins =
    "pin nodes=(0,0)(0.5,10)(3,4)(6.5,0)(7.5,0)(8.5,0)(9.5,0)(10.5,0)(11.5,0)\n"
    "pin End Seg=2\n"
    "pin Sustain Seg=1\n";
// The gate is down for 441 samples, up for 13230 and down again for 22050, so a render covers the
// time before the gate, the held part and the release: 35721 samples in all.
const char* const gateAndRender = "render 441\npin Gate=1\nrender 13230\npin Gate=0\nrender 22050\n";

// A file that cannot be opened gives an empty vector, so a missing file shows up as a wrong size
// instead of an error here.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GuiFilesTest : public ModhostTest {
protected:
    // Write permission comes back before the base class finishes, because entries inside a
    // read-only folder cannot be removed.
    void TearDown() override {
        readOnly_.restore();
        ModhostTest::TearDown();
    }
    // Each call overwrites script.txt and trace.txt, so a test that runs two sessions must look at
    // the first trace before it starts the second.
    ModhostResult gui(const char* library, const std::string& script, std::vector<std::string> extra = {}) {
        // The stream is a temporary, closed at the end of this statement, so the script is
        // completely on disk before modhost starts.
        std::ofstream(path("script.txt")) << script;
        std::vector<std::string> arguments = {"gui",        library,   "--script",
                                              "script.txt", "--trace", "trace.txt"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run(arguments);
    }
    // False means the system did not make the entry read-only; callers then skip, as the refusal
    // they wait for would not come.
    bool makeReadOnly(const std::string& name) { return readOnly_.add(path(name)); }
    std::vector<std::string> traced(const std::string& prefix) {
        return linesStartingWith(lines("trace.txt"), prefix);
    }

private:
    ReadOnlyPaths readOnly_;
};

using KorvelleFilesTest = GuiFilesTest;
using MiraventGuiTest = GuiFilesTest;

// The two sessions are separate processes, so the second can get the shape only from adsr.qv8. The
// first prints its envelope and renders it; the second loads the file, and both the printed values
// and the samples must match.
TEST_F(KorvelleFilesTest, AShapeSavedInOneSessionLoadsAndPlaysTheSameInAFreshOne) {
    const ModhostResult saved = gui(KORVELLE_PATH,
                                    std::string(adsrPins) +
                                        "dialog adsr\npin Save=1\npin Save=0\nprint File Name\n"
                                        "print EnvParams\n" +
                                        gateAndRender,
                                    {"-o", "first.wav"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(fileBytes(path("adsr.qv8")).size(), 148u);
    EXPECT_THAT(saved.out, HasSubstr("File Name=adsr\n")) << "the name as typed, without the extension";
    EXPECT_THAT(
        traced("0 gui SaveFileDialog"),
        Contains("0 gui SaveFileDialog filter=\"Quorvanta 8-Stage Envelope Files\\u0000*.qv8\\u0000\" "
                 "index=0 flags=0x2000A file=\"Envelope001.qv8\" size=300 title=\"Envelope001.qv8\" "
                 "titleSize=260 -> \"" +
                 path("adsr") + "\" (script line 4)"));
    // Keeps everything from EnvParams= onwards; the comparison below cuts it after its line break.
    const std::string envParams = saved.out.substr(saved.out.find("EnvParams="));

    const ModhostResult loaded =
        gui(KORVELLE_PATH,
            "dialog adsr.qv8\npin Load=1\npin Load=0\nprint File Name\nprint EnvParams\nprint End Seg\n"
            "print Sustain Seg\n" +
                std::string(gateAndRender),
            {"-o", "second.wav"});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    // The name now carries its extension because this answer was typed with it.
    EXPECT_EQ(loaded.out, "File Name=adsr.qv8\n" + envParams.substr(0, envParams.find('\n') + 1) +
                              "End Seg=2\nSustain Seg=1\n");
    EXPECT_THAT(traced("0 gui OpenFileDialog"), Contains(HasSubstr("index=1 flags=0x1800")));
    const std::vector<float> first = wav("first.wav").channels.at(0);
    // The samples must be equal exactly, with no tolerance.
    EXPECT_EQ(wav("second.wav").channels.at(0), first);
    // Two silent renders would also be equal, so the peak shows that the envelope really played:
    // the node at height 10 comes out as about 1.0.
    EXPECT_NEAR(*std::max_element(first.begin(), first.end()), 1.0f, 1e-3);
}

// One save request walks through three answers: a folder that refuses writing, a folder that does
// not exist, and a cancel. Each refusal shows a box and opens the dialog again, and the cancel
// ends the loop.
TEST_F(KorvelleFilesTest, EverySaveErrorShowsItsBoxAndTheDialogAgain) {
    std::filesystem::create_directory(path("locked"));
    if (!makeReadOnly("locked")) GTEST_SKIP() << "this system cannot make a folder read-only";
    const ModhostResult result =
        gui(KORVELLE_PATH, "dialog locked/env\ndialog missing/env\ndialog cancel\npin Save=0\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // The read-only folder gets the worded box, while the missing folder gets the general one with
    // the number of the error, taken from ENOENT so that it is the host's own value.
    EXPECT_EQ(result.out, accessDeniedBox + "message box \"Error: File not saved\" [OK]\n  File error " +
                              std::to_string(ENOENT) + "\n");
    const std::vector<std::string> dialogs = traced("0 gui SaveFileDialog");
    // An ASSERT, since the entries are indexed below.
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_THAT(dialogs[1], HasSubstr("file=\"" + path("locked/env.qv8") + "\""))
        << "the dialog opens again at the refused path";
    EXPECT_THAT(dialogs[2], HasSubstr("-> cancelled (script line 3)"));
    EXPECT_THAT(traced("0 gui MessageBox"),
                Contains("0 gui MessageBox caption=\"Error: File not saved\" text=\"Access to file has been "
                         "denied.\\nPlease use a different file name.\" style=0 -> 1"));
    // Neither refused save may leave a partial or temporary file, and the listing after this shows
    // that the missing folder was not created.
    EXPECT_TRUE(std::filesystem::is_empty(path("locked")));
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"locked", "script.txt", "trace.txt"}));
}

TEST_F(KorvelleFilesTest, AWildFileLoadsDrawsAndPlaysWithinBounds) {
    // Every segment field at an extreme, nodes far outside the panel: loaded as they are.
    std::vector<uint8_t> bytes(148, 0);
    // Nine nodes as x and y pairs. The second and third hold the largest finite floats and 1e30 in
    // both signs, so the drawing and dragging below work on coordinates far outside the panel.
    const float nodes[18] = {0,
                             100,
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             -1e30f,
                             1e30f,
                             5,
                             0,
                             6,
                             50,
                             7,
                             100,
                             8,
                             0,
                             9,
                             10,
                             10,
                             100};
    // The nodes take 18 * 4 = 72 bytes from offset 64 up to 136, and the six 16-bit fields fill
    // the last 12, ending at 148, the size of a saved envelope.
    std::memcpy(bytes.data() + 64, nodes, sizeof nodes);
    // The first field is read back as Sustain Seg and the second as End Seg, which is why the test
    // expects -32768 and 32767 for them.
    const int16_t fields[6] = {-32768, 32767, 9, -1, 300, 1};
    std::memcpy(bytes.data() + 136, fields, sizeof fields);
    std::ofstream(path("wild.qv8"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 148);
    // The same with a node that is no number: ignored.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Offset 64 + 8 * 4 = 96 is the ninth float, the x of the fifth node. One such value is enough
    // to have the whole file ignored.
    std::memcpy(bytes.data() + 64 + 8 * 4, &nan, sizeof nan);
    std::ofstream(path("nan.qv8"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 148);

    // The wild shape is painted and then dragged twice before the second file is tried, so the
    // mouse handling meets the extreme nodes as well. The render that follows still plays the
    // first file.
    const ModhostResult result = gui(KORVELLE_PATH,
                                     "dialog wild.qv8\npin Load=0\nprint End Seg\nprint Sustain Seg\n"
                                     "paint wild.png\ndown 200 100 left\nmove 20 20 left\nup 20 20\n"
                                     "down 60 180 left\nmove 60 100 left\nup 60 100\n"
                                     "dialog nan.qv8\npin Load=0\nprint File Name\n" +
                                         std::string(gateAndRender),
                                     {"-o", "wild.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("End Seg=32767\nSustain Seg=-32768\n"));
    EXPECT_THAT(result.out, HasSubstr("File Name=wild.qv8\n")) << "the file that is no envelope is ignored";
    // In a build with sanitizers, their reports go to standard error even when the exit status
    // stays 0.
    EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
    EXPECT_THAT(result.err, Not(HasSubstr("runtime error")));
    // All three stretches must be there: 441 + 13230 + 22050 = 35721 samples.
    EXPECT_EQ(wav("wild.wav").channels.at(0).size(), 441u + 13230u + 22050u);
}

TEST_F(KorvelleFilesTest, ScriptedAnswersFollowTheDialogsRules) {
    std::filesystem::create_directory(path("folder.qv8"));
    const ModhostResult result = gui(KORVELLE_PATH,
                                     "dialog missing.qv8\npin Load=0\n"
                                     "dialog folder.qv8\npin Load=0\n"
                                     "dialog " +
                                         std::string(300, 'n') +
                                         "\npin Save=0\n"
                                         "pin Load=0\n"
                                         "dialog never used.qv8\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("modhost: note: script line 1: '" + path("missing.qv8") +
                                      "' does not exist; the dialog is cancelled\n"));
    EXPECT_THAT(result.err, HasSubstr("script line 3: '" + path("folder.qv8") + "' is a folder"));
    EXPECT_THAT(result.err,
                HasSubstr("does not fit the dialog's buffer of 300 characters; the dialog fails"));
    EXPECT_THAT(result.err,
                HasSubstr("modhost: note: no 'dialog' line answers the open dialog; it is cancelled\n"));
    EXPECT_THAT(result.err, HasSubstr("modhost: note: script line 8: no dialog took this answer\n"));
    const std::vector<std::string> dialogs = traced("0 gui ");
    EXPECT_THAT(dialogs, Contains(HasSubstr("-> failed (the path does not fit) (script line 5)")));
    EXPECT_THAT(dialogs, Contains(HasSubstr("-> cancelled (no answer scripted)")));
    EXPECT_TRUE(result.out.empty()) << "no box: a dialog that fails or is cancelled ends the save";

    // A "dialog" line without an answer is an error in the script itself, so modhost exits with 2
    // instead of printing a note.
    const ModhostResult bad = gui(KORVELLE_PATH, "dialog\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_THAT(bad.err, HasSubstr("script script.txt line 1: 'dialog' needs a file path or 'cancel'"));
    const ModhostResult noFolder = run({"gui", KORVELLE_PATH, "--files", "nowhere"});
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_THAT(noFolder.err, HasSubstr("--files: 'nowhere' is not a folder"));
}

// A take of three distinct points and a rest, recorded through the X and Y inputs.
const char* const miraventTake =
    "pin Start Rec on Move=0\npin Record=1\npin Record=0\n"
    "pin X In=0.1\nrender 600\npin X In=0.5\npin Y In=-0.5\nrender 600\npin X In=0.9\nrender 600\n";

// The take is saved into a subfolder and opened again in the same session. The open must then
// reach the audio object, which gets a bare file name from the pin and has to find the file by
// itself.
TEST_F(MiraventGuiTest, SaveAndOpenGoThroughTheDialogsAndTheAudioObject) {
    std::filesystem::create_directory(path("takes"));
    const ModhostResult result =
        gui(MIRAVENT_PATH,
            std::string(miraventTake) +
                "dialog takes/take.qvw\npin Save=1\npin Save=0\nprint File Name\n"
                "dialog takes/take.qvw\npin File Open Dlg=1\npin File Open Dlg=0\nrender 100\n",
            {"-o", "played.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "File Name=take.qvw\n");
    const std::vector<uint8_t> take = fileBytes(path("takes/take.qvw"));
    // Guards the iterator range below, which would run past the end of a shorter file.
    ASSERT_GE(take.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(take.begin(), take.begin() + 4), (std::vector<uint8_t>{0, 0, 0xF0, 0x42}))
        << "120 bpm";
    EXPECT_THAT(
        traced("1800 gui SaveFileDialog"),
        Contains(HasSubstr("filter=\"Quorvanta Warp Pattern Files\\u0000*.qvw\\u0000\" index=0 "
                           "flags=0x2000A file=\"WarpPattern001.qvw\" size=300 title=\"\" titleSize=260")));
    // The open dialog starts at the file just saved, and its buffer holds 260 characters where the
    // save dialog's holds 300.
    EXPECT_THAT(
        traced("1800 gui OpenFileDialog"),
        Contains(HasSubstr("index=1 flags=0x1800 file=\"" + path("takes/take.qvw") +
                           "\" size=260 title=\"take.qvw\" titleSize=260 -> \"" + path("takes/take.qvw"))));
    // The open dialog empties File Name first (the pattern is cleared), then names the file, which the
    // audio object finds in the folder the dialog made current and plays.
    const std::vector<std::string> sets = traced("1800 gui SetPinText pin=12");
    // The save sets the name once and the open sets it twice, hence at least three entries with
    // the emptied name second from last.
    ASSERT_GE(sets.size(), 3u);
    EXPECT_EQ(sets[sets.size() - 2], "1800 gui SetPinText pin=12 text=\"\"");
    // The bare name take.qvw resolves to the full path in the takes folder, which works only
    // because the dialog changed the current folder.
    EXPECT_THAT(traced("1800 PinFilePath"),
                Contains("1800 PinFilePath pin=11 size=300 -> \"" + path("takes/take.qvw") + "\""));
    EXPECT_THAT(traced("1800 MessageToGui id=file"), Not(::testing::IsEmpty()));
    EXPECT_EQ(wav("played.wav").channels.at(2).back(), 0.5f) << "Rec Indicator: playing";
}

// The first answer is refused and the second accepted, within one press of Save. The refusal must
// neither change the file on disk nor replace the recorded take with that file's pattern.
TEST_F(MiraventGuiTest, AReadOnlyFileShowsItsBoxAndTheDialogAgainWithoutLosingTheTake) {
    // The first four bytes differ from those of a saved take, 0x70 against 0xF0 in the third, so
    // the two can be told apart below.
    const std::vector<uint8_t> kept = {0, 0, 0x70, 0x42, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::ofstream(path("kept.qvw"), std::ios::binary).write(reinterpret_cast<const char*>(kept.data()), 16);
    if (!makeReadOnly("kept.qvw")) GTEST_SKIP() << "this system cannot make a file read-only";
    const ModhostResult result =
        gui(MIRAVENT_PATH,
            std::string(miraventTake) + "dialog kept.qvw\ndialog other.qvw\npin Save=1\npin Save=0\n",
            {"-o", "take.wav"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, patternReadOnlyBox);
    const std::vector<std::string> dialogs = traced("1800 gui SaveFileDialog");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_THAT(dialogs[1], HasSubstr("file=\"" + path("kept.qvw") + "\""))
        << "opens again at the rejected name";
    EXPECT_EQ(fileBytes(path("kept.qvw")), kept);
    const std::vector<uint8_t> other = fileBytes(path("other.qvw"));
    ASSERT_GE(other.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(other.begin(), other.begin() + 4),
              (std::vector<uint8_t>{0, 0, 0xF0, 0x42}))
        << "the recording at 120 bpm, not the read-only file's pattern";
    // The take must also differ in length from the 16 bytes of the kept file, so a plain copy of
    // it would fail here.
    EXPECT_NE(other.size(), kept.size());
}

// Runs modhost on a pseudo-terminal, types `typed` once its prompt shows, and hands back all it wrote.
std::string runOnATerminal(const std::vector<std::string>& arguments, const std::string& folder,
                           const std::string& typed, int& status) {
    // The pointers below lead into these strings, so the vector must be complete before they are
    // collected and stay unchanged until execv.
    std::vector<std::string> argv = {MODHOST_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    int terminal = -1;
    // The child gets the new terminal as its standard input, output and error, so modhost finds a
    // person's terminal there instead of a pipe.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        execv(pointers[0], pointers.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output that
        // the child inherited from the test program.
        _exit(127);
    }
    std::string output;
    bool answered = false;
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 20000) <= 0) break;  // a modhost that waits for more would hang the test
        char buffer[4096];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        // Once the child has closed its side, Linux reports an error on this end instead of an end
        // of file, so a negative count is a normal finish too.
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
        // The search covers all output so far, because the prompt may arrive split over two reads;
        // the flag keeps the answer from being typed again.
        if (!answered && output.find("(an empty line cancels): ") != std::string::npos) {
            const std::string line = typed + "\n";
            answered = write(terminal, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        }
    }
    // Closing comes before waiting: a child still sitting at a prompt is hung up on, where waiting
    // first could block for good.
    close(terminal);
    int raw = 0;
    // A child ended by a signal gives -1, which no exit status can equal.
    status = waitpid(child, &raw, 0) == child && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

// The script has no "dialog" line, so the answer has to come from the terminal.
TEST_F(KorvelleFilesTest, AnUnansweredDialogAsksOnTheTerminal) {
    std::ofstream(path("script.txt")) << "pin Save=0\nprint File Name\n";
    int status = -1;
    const std::string shown =
        runOnATerminal({"gui", KORVELLE_PATH, "--script", "script.txt"}, path(""), "typed", status);
    EXPECT_EQ(status, 0) << shown;
    EXPECT_THAT(shown, HasSubstr("modhost: save dialog for Quorvanta 8-Stage Envelope Files (*.qv8), "
                                 "starting at \"Envelope001.qv8\""));
    // The terminal echoes the typed word, so finding "typed" alone would prove nothing; the
    // printed pin does.
    EXPECT_THAT(shown, HasSubstr("File Name=typed"));
    // The bare name lands in the folder the child changed to and gets its extension, like a
    // scripted answer.
    EXPECT_EQ(fileBytes(path("typed.qv8")).size(), 148u);
}

}  // namespace
