// The Win32 dialog backend through its seam: the OPENFILENAMEA record each common dialog gets, the
// answers coming back, CommDlgExtendedError and MessageBoxA; and the envelope editor's save loop over the
// real file calls, with Windows's codes choosing the texts of its error boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dialogs.h"
#include "editor_pins.h"
#include "gui_fake_host.h"
#include "win32_dialog_calls.h"
#include "win32_test_folder.h"

namespace {

// What the seam's functions saw and how they answer: the dialogs' answers in order (an empty path
// cancels), then cancel.
struct Script {
    // The record is a plain copy, so its pointers still lead to the caller's memory and can be
    // compared with the caller's buffers. The filter is copied as text because it may be gone when
    // the test looks.
    struct Dialog {
        bool save = false;
        OPENFILENAMEA record{};
        std::string filter;  // the whole list with its NULs
    };
    struct Box {
        HWND owner = nullptr;
        std::string text, caption;
        UINT style = 0;
    };
    std::deque<std::string> answers;
    bool fillWholeBuffers = false;  // a dialog that leaves no NUL in either buffer
    DWORD extendedError = 0;
    int boxAnswer = IDOK;
    std::vector<Dialog> dialogs;
    std::vector<Box> boxes;
};
// The seam takes plain functions, which carry no object of their own, so they find the running
// test's script here. It is set only between SetUp and TearDown.
Script* script = nullptr;

// Looks for the first pair of NULs and keeps both. For "A\0*.x\0\0" the pair starts at index 5,
// giving 7 characters. A list without such a pair would be read past its end.
std::string filterOf(const char* filter) {
    if (filter == nullptr) return {};
    size_t length = 0;
    while (filter[length] != '\0' || filter[length + 1] != '\0') ++length;
    return std::string(filter, length + 2);
}

BOOL answerDialog(bool save, LPOPENFILENAMEA record) {
    // Recorded before the answer is chosen, so cancelled dialogs count too.
    script->dialogs.push_back({save, *record, filterOf(record->lpstrFilter)});
    if (script->answers.empty() || script->answers.front().empty()) {
        // An empty answer is used up by the cancel. An exhausted queue goes on cancelling, which
        // ends a loop that keeps reopening the dialog.
        if (!script->answers.empty()) script->answers.pop_front();
        return FALSE;
    }
    const std::string path = script->answers.front();
    script->answers.pop_front();
    // The path's text is not used in this mode, but an answer must still be queued, or the dialog
    // is cancelled above.
    if (script->fillWholeBuffers) {
        std::memset(record->lpstrFile, 'x', record->nMaxFile);
        std::memset(record->lpstrFileTitle, 'y', record->nMaxFileTitle);
        return TRUE;
    }
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
    // becomes the title.
    const std::string title = path.substr(path.find_last_of('\\') + 1);
    std::memcpy(record->lpstrFile, path.c_str(), path.size() + 1);
    std::memcpy(record->lpstrFileTitle, title.c_str(), title.size() + 1);
    return TRUE;
}

BOOL WINAPI fakeOpen(LPOPENFILENAMEA record) {
    return answerDialog(false, record);
}
BOOL WINAPI fakeSave(LPOPENFILENAMEA record) {
    return answerDialog(true, record);
}
DWORD WINAPI fakeExtendedError() {
    return script->extendedError;
}
int WINAPI fakeMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    script->boxes.push_back({owner, text, caption, style});
    return script->boxAnswer;
}

class Win32Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        script = &seen;
        // The call table is shared by the whole program. It is saved before the fakes go in, and
        // TearDown puts it back so that later tests meet the real calls.
        saved = platform::win32DialogCalls();
        platform::win32DialogCalls() = {fakeOpen, fakeSave, fakeExtendedError, fakeMessageBox};
    }
    void TearDown() override {
        platform::win32DialogCalls() = saved;
        script = nullptr;
    }
    Script seen;
    platform::Win32DialogCalls saved;
    // The host call is not used on Windows: the system runs the dialogs.
    platform::HostDialogs dialogs{nullptr, nullptr};
};

// The written NUL at the end and the one the literal adds form the pair that closes the list, and
// sizeof counts both.
constexpr char patternFilter[] = "Quorvanta Warp Pattern Files\0*.qvw\0";

TEST_F(Win32Dialogs, EachDialogGetsTheOldestRecordWithTheCallersFieldsAndNoOwner) {
    char file[300] = "start.qvw";
    char title[260] = "";
    platform::FileDialog dialog;
    dialog.filter = patternFilter;
    dialog.flags = platform::dialogflag::overwritePrompt | platform::dialogflag::noChangeDir;
    dialog.file = file;
    dialog.fileSize = sizeof file;
    dialog.fileTitle = title;
    dialog.fileTitleSize = sizeof title;
    // Answers go out in call order: the save dialog takes take.qvw and the open dialog other.qvw.
    seen.answers = {"C:\\takes\\take.qvw", "C:\\takes\\other.qvw"};
    ASSERT_TRUE(dialogs.getSaveFileName(dialog));
    EXPECT_STREQ(file, "C:\\takes\\take.qvw");
    EXPECT_STREQ(title, "take.qvw");
    ASSERT_TRUE(dialogs.getOpenFileName(dialog));

    ASSERT_EQ(seen.dialogs.size(), 2u);
    EXPECT_TRUE(seen.dialogs[0].save);
    EXPECT_FALSE(seen.dialogs[1].save);
    const OPENFILENAMEA& record = seen.dialogs[0].record;
    // The 76-byte form of 32-bit Windows, in the size a 64-bit program gives the same form.
    EXPECT_EQ(record.lStructSize, static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400A));
    EXPECT_EQ(record.lStructSize, sizeof(void*) == 8 ? 136u : 76u);
    EXPECT_EQ(record.hwndOwner, nullptr);
    // Built with an explicit size, so the comparison covers the inner NUL and both closing ones.
    EXPECT_EQ(seen.dialogs[0].filter, std::string(patternFilter, sizeof patternFilter));
    EXPECT_EQ(record.nFilterIndex, 0u);
    // The overwrite prompt is 0x2 and no-change-dir is 0x8, together 0xA; no further flag may be
    // added on the way.
    EXPECT_EQ(record.Flags, 0xAu);
    EXPECT_EQ(record.nMaxFile, 300u);
    EXPECT_EQ(record.nMaxFileTitle, 260u);
    // These compare addresses, not texts: the dialog must write straight into the caller's
    // buffers.
    EXPECT_EQ(record.lpstrFile, file);
    EXPECT_EQ(record.lpstrFileTitle, title);
    EXPECT_EQ(record.lpstrInitialDir, nullptr);
    EXPECT_EQ(record.lpstrTitle, nullptr);
    EXPECT_EQ(record.lpstrDefExt, nullptr);
}

TEST_F(Win32Dialogs, AnswersEndInsideTheirBuffersAndACancelReportsTheExtendedError) {
    char file[16] = "";
    char title[8] = "";
    platform::FileDialog dialog;
    dialog.file = file;
    dialog.fileSize = sizeof file;
    dialog.fileTitle = title;
    dialog.fileTitleSize = sizeof title;
    seen.answers = {"C:\\x"};
    // The fake fills all 16 and 8 bytes, so a NUL can come only from the backend. It has to
    // replace the last byte, which leaves 15 and 7 characters.
    seen.fillWholeBuffers = true;
    ASSERT_TRUE(dialogs.getOpenFileName(dialog));
    EXPECT_EQ(std::string(file), std::string(15, 'x'));
    EXPECT_EQ(std::string(title), std::string(7, 'y'));

    // The single answer has been used, so the next dialog is cancelled and the error set here is
    // what the backend must pass on.
    seen.extendedError = FNERR_BUFFERTOOSMALL;
    EXPECT_FALSE(dialogs.getSaveFileName(dialog));
    EXPECT_EQ(dialogs.commDlgExtendedError(), static_cast<uint32_t>(FNERR_BUFFERTOOSMALL));
}

TEST_F(Win32Dialogs, AMessageBoxHasNoOwnerAndGivesBackTheButton) {
    EXPECT_EQ(dialogs.messageBox("File error 32", "Error: File not saved", platform::messageBoxOk),
              platform::buttonOk);
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0].owner, nullptr);
    EXPECT_EQ(seen.boxes[0].text, "File error 32");
    EXPECT_EQ(seen.boxes[0].caption, "Error: File not saved");
    EXPECT_EQ(seen.boxes[0].style, 0u);
}

// The envelope editor with its own dialogs and files, which are the Win32 backend's.
class Win32EditorSave : public Win32Dialogs {
protected:
    // The base goes first, so the fakes are in place before the editor is initialised.
    void SetUp() override {
        Win32Dialogs::SetUp();
        host.editor().initialise(false);
    }
    void pressSave() {
        // A full press and release, each followed by its change notice, so the pin ends at 0 and
        // the next press is a change again.
        host.setInt(editorpin::save, 1);
        host.change(editorpin::save);
        host.setInt(editorpin::save, 0);
        host.change(editorpin::save);
    }
    GuiFakeHost host;
};

TEST_F(Win32EditorSave, AGoodPathIsWrittenWithTheRecordsBytes) {
    Win32TestFolder folder;
    seen.answers = {folder.file("Bass.qv8")};
    pressSave();
    EXPECT_EQ(readWholeFile(folder.file("Bass.qv8")).size(), 148u);
    EXPECT_EQ(folder.contents(), std::vector<std::string>{"Bass.qv8"});
    EXPECT_TRUE(seen.boxes.empty());
    ASSERT_EQ(seen.dialogs.size(), 1u);
    // The length is given because a string built from a bare literal would stop at the first NUL:
    // 32 characters and a NUL, 5 and a NUL, then the closing NUL make 40.
    EXPECT_EQ(seen.dialogs[0].filter, std::string("Quorvanta 8-Stage Envelope Files\0*.qv8\0\0", 40));
}

TEST_F(Win32EditorSave, ReadOnlyFilesAndFoldersGiveTheAccessDeniedBoxAndTheDialogAgain) {
    if (readOnlyFixture("").empty())
        GTEST_SKIP() << "the read-only fixture is not set up (SE_READ_ONLY_FIXTURE)";
    // First a locked file, then a new name inside a locked folder. Each refusal brings the dialog
    // back, and the empty third answer cancels it.
    seen.answers = {readOnlyFixture("locked.qv8"), readOnlyFixture("locked\\new.qv8"), ""};
    pressSave();
    ASSERT_EQ(seen.boxes.size(), 2u);
    for (const Script::Box& box : seen.boxes) {
        EXPECT_EQ(box.text, "Access to file has been denied.\nPlease use a different file name.");
        EXPECT_EQ(box.caption, "Error: File not saved");
        EXPECT_EQ(box.style, 0u);
        EXPECT_EQ(box.owner, nullptr);
    }
    EXPECT_EQ(seen.dialogs.size(), 3u) << "after each box the save dialog comes again, until cancelled";
    // The refused save must not have emptied or replaced the file.
    EXPECT_EQ(readWholeFile(readOnlyFixture("locked.qv8")), "kept");
}

TEST_F(Win32EditorSave, AFileAnotherProgramHoldsGivesItsErrorNumber) {
    Win32TestFolder folder;
    const std::string held = folder.file("held.qv8");
    // Share mode 0 refuses every other open while this handle lives. The save then fails with
    // Windows's sharing violation, which is error 32.
    const HANDLE holder = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    seen.answers = {held, ""};
    pressSave();
    // Closed before the assertions, since a failed ASSERT returns at once and would leave the file
    // held.
    CloseHandle(holder);
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0].text, "File error 32");
    EXPECT_EQ(seen.boxes[0].caption, "Error: File not saved");
}

}  // namespace
