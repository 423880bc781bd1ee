// The portable dialog backend: what reaches the host for each call, and how its answers come back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs.h"
#include "se_abi.h"

namespace {

// A host that records each dialog record and message box and answers as told.
struct RecordingHost {
    // What one call brought. The pointers inside the two records still lead to the caller's
    // memory, so the message box strings are copied as well and can be checked after the call.
    struct Seen {
        int32_t opcode = 0;
        SEFileDialog dialog{};
        SEMessageBox box{};
        std::string text, caption;
    };
    std::vector<Seen> seen;
    // Returned for dialogs and message boxes alike; 0 acts as a cancelled dialog and leaves the
    // caller's buffers untouched.
    intptr_t answer = 1;
    std::string path = "/chosen/take.qvw";
    std::string title = "take.qvw";
    bool fillWholeBuffers = false;  // a careless host that leaves no NUL

    // The plain function HostDialogs is given; `caller` is the pointer passed beside it and leads
    // back to the recording object.
    static intptr_t call(void* caller, int32_t opcode, void* record) {
        return static_cast<RecordingHost*>(caller)->handle(opcode, record);
    }
    intptr_t handle(int32_t opcode, void* record) {
        Seen entry;
        entry.opcode = opcode;
        if (opcode == SE_GUI_OPEN_FILE_DIALOG || opcode == SE_GUI_SAVE_FILE_DIALOG) {
            auto* dialog = static_cast<SEFileDialog*>(record);
            // Copied before the answer is written, so the entry shows the record as it arrived.
            entry.dialog = *dialog;
            if (answer != 0 && fillWholeBuffers) {
                std::memset(dialog->file, 'x', dialog->fileSize);
                std::memset(dialog->fileTitle, 'y', dialog->fileTitleSize);
            } else if (answer != 0) {
                // Copies the NUL too, without looking at fileSize: the default path needs 17 bytes
                // and the default title 9. The test with smaller buffers uses fillWholeBuffers
                // instead, which keeps to the given sizes.
                std::memcpy(dialog->file, path.c_str(), path.size() + 1);
                std::memcpy(dialog->fileTitle, title.c_str(), title.size() + 1);
            }
        } else if (opcode == SE_GUI_MESSAGE_BOX) {
            auto* box = static_cast<SEMessageBox*>(record);
            entry.box = *box;
            entry.text = box->text;
            entry.caption = box->caption;
        } else if (opcode == SE_GUI_DIALOG_ERROR) {
            // The error query has its own fixed answer, so it leaves early and `answer` has no say
            // in it.
            seen.push_back(entry);
            return SE_DIALOG_BUFFER_TOO_SMALL;
        }
        seen.push_back(entry);
        return answer;
    }
};

// A list of NUL-separated strings, closed by an empty one: the written NUL ends the pattern and
// the literal's own NUL ends the list. Code that takes it for a single C string would see only
// "Files".
constexpr char filter[] = "Files\0*.qvw\0";

TEST(HostDialogs, FileDialogsHandTheHostEverythingTheWindowsCallsTake) {
    RecordingHost host;
    platform::HostDialogs dialogs(&RecordingHost::call, &host);
    char file[300] = "start.qvw";
    char title[260] = {};
    platform::FileDialog dialog;
    dialog.filter = filter;
    dialog.filterIndex = 1;
    dialog.flags = 0x1800;
    dialog.file = file;
    dialog.fileSize = sizeof file;
    dialog.fileTitle = title;
    dialog.fileTitleSize = sizeof title;
    EXPECT_TRUE(dialogs.getOpenFileName(dialog));
    // The same dialog is used again with other flags and a cancelling host, to show that each call
    // builds its record from the current fields.
    dialog.flags = 0x2000A;
    host.answer = 0;
    EXPECT_FALSE(dialogs.getSaveFileName(dialog));

    ASSERT_EQ(host.seen.size(), 2u);
    EXPECT_EQ(host.seen[0].opcode, SE_GUI_OPEN_FILE_DIALOG);
    EXPECT_EQ(host.seen[1].opcode, SE_GUI_SAVE_FILE_DIALOG);
    const SEFileDialog& record = host.seen[0].dialog;
    EXPECT_EQ(record.size, sizeof(SEFileDialog));
    // The test never sets this field; the value has to come from the platform side, and it is
    // separate from the record's own size above.
    EXPECT_EQ(record.structSize, 76u);
    // This compares addresses, as do the checks of file and title: the host must get the caller's
    // own buffers, not copies.
    EXPECT_EQ(record.filter, filter);
    EXPECT_EQ(record.filterIndex, 1u);
    EXPECT_EQ(record.flags, 0x1800u);
    EXPECT_EQ(record.file, file);
    EXPECT_EQ(record.fileSize, 300u);
    EXPECT_EQ(record.fileTitle, title);
    EXPECT_EQ(record.fileTitleSize, 260u);
    // Fields the caller left alone reach the host as null.
    EXPECT_EQ(record.initialFolder, nullptr);
    EXPECT_EQ(record.title, nullptr);
    EXPECT_EQ(record.defaultExtension, nullptr);
    EXPECT_EQ(host.seen[1].dialog.flags, 0x2000Au);
    // These are still the first call's answers, since the cancelled save wrote nothing.
    EXPECT_STREQ(file, "/chosen/take.qvw");
    EXPECT_STREQ(title, "take.qvw");
}

TEST(HostDialogs, ABufferFilledToItsEndIsEndedByTheBackend) {
    RecordingHost host;
    host.fillWholeBuffers = true;
    platform::HostDialogs dialogs(&RecordingHost::call, &host);
    char file[16];
    char title[8];
    platform::FileDialog dialog;
    dialog.file = file;
    dialog.fileSize = sizeof file;
    dialog.fileTitle = title;
    dialog.fileTitleSize = sizeof title;
    ASSERT_TRUE(dialogs.getSaveFileName(dialog));
    // The host filled all 16 and 8 bytes, so a length one below the size shows that the last
    // character gave way to a NUL.
    EXPECT_EQ(std::strlen(file), 15u);
    EXPECT_EQ(std::strlen(title), 7u);
}

TEST(HostDialogs, MessageBoxesAndTheDialogError) {
    RecordingHost host;
    platform::HostDialogs dialogs(&RecordingHost::call, &host);
    // The expected 1 is the host's default answer, handed back as it is.
    EXPECT_EQ(dialogs.messageBox("File error 32", "Error: File not saved", platform::messageBoxOk), 1);
    EXPECT_EQ(dialogs.commDlgExtendedError(), static_cast<uint32_t>(SE_DIALOG_BUFFER_TOO_SMALL));
    ASSERT_EQ(host.seen.size(), 2u);
    EXPECT_EQ(host.seen[0].opcode, SE_GUI_MESSAGE_BOX);
    EXPECT_EQ(host.seen[0].box.size, sizeof(SEMessageBox));
    EXPECT_EQ(host.seen[0].box.style, 0u);
    EXPECT_EQ(host.seen[0].text, "File error 32");
    EXPECT_EQ(host.seen[0].caption, "Error: File not saved");
    EXPECT_EQ(host.seen[1].opcode, SE_GUI_DIALOG_ERROR);
}

TEST(HostDialogs, WithoutAHostEveryDialogIsCancelled) {
    // With no function to call, an open dialog reports false with error 0, as Windows does for a
    // plain cancel, and a message box returns 0 instead of a button.
    platform::HostDialogs dialogs(nullptr, nullptr);
    platform::FileDialog dialog;
    EXPECT_FALSE(dialogs.getOpenFileName(dialog));
    EXPECT_EQ(dialogs.commDlgExtendedError(), 0u);
    EXPECT_EQ(dialogs.messageBox("text", "caption", 0), 0);
}

}  // namespace
