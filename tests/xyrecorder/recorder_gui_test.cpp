// RecorderGui with the audio object of the same instance: the save and open sequences end to end, the
// dialogs as they are set up, the error boxes and the read-only loop, and messages that do not fit.
#include "recorder_gui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failing_files.h"
#include "recorder_fixture.h"
#include "scripted_dialogs.h"
#include "temporary_folder.h"

namespace {

using namespace recorder_test;
using Kind = platform::FileError::Kind;

const std::string filterBytes("Quorvanta Warp Pattern Files\0*.qvw\0\0", 36);
const std::string readOnlyText =
    "File is read only, or access has been denied.\nPlease use a different file name.";
const std::string caption = "Error: File not saved";

std::string idText(uint32_t id) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((id >> shift) & 0xFF);
    return text;
}

// The two objects of one instance joined as a host joins them: the GUI object's messages reach the audio
// object at once, the audio object's reach the GUI object after the call that sent them, and a File Name
// the GUI object sets reaches the audio object, whose PinFilePath resolves it in `folder`. Every step
// both sides take towards each other is logged in order, with the dialogs, boxes and pauses.
class RecorderPair : public platform::Sleeper {
public:
    explicit RecorderPair(std::string folder) : folder_(std::move(folder)) {
        gui_ = makeModule(0, SE_PLUG_GUI, &RecorderPair::callback, this);
        gui().useDialogs(dialogs);
        gui().useSleeper(*this);
        dialogs.onCall = [this](const std::string& call) { events.push_back(call); };
        audio.start(64);
        audio.run(66);  // the start-up playback of the empty buffer ends
        gui_->guiDispatch(gui_, SE_GUI_EV_OPEN, 0, 0, nullptr, 0);
    }
    ~RecorderPair() override { gui_->guiDispatch(gui_, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0); }

    RecorderGui& gui() { return *static_cast<RecorderGui*>(gui_->object); }
    RecorderModule& module() { return audio.module(); }

    void pressSave() {
        audio.press(save);
        deliver();
    }
    void pressOpen() {
        for (int32_t value : {1, 0}) {
            openButton_ = value;
            gui_->guiDispatch(gui_, SE_GUI_EV_PIN_CHANGE, fileOpenDlg, 0, nullptr, 0);
        }
        deliver();
    }
    // A data block from the audio object, as the host hands it over.
    void fromAudio(uint32_t id, const std::string& data) {
        gui_->guiDispatch(gui_, SE_GUI_EV_MESSAGE_FROM_AUDIO, static_cast<int32_t>(data.size()), id,
                          const_cast<char*>(data.data()), 0);
    }
    // Records `points` distinct points and ends the recording with Record.
    void record(int points) {
        audio.press(recorder_test::record);
        const int64_t start = audio.host.clock;
        audio.run(442 * (points - 1) + 1, [start](int64_t clock) {
            const auto v = static_cast<float>(clock - start);
            return std::pair{v, 1.0f};
        });
        audio.press(recorder_test::record);
        audio.run(1);
    }
    // The bytes a save of the present pattern writes.
    std::vector<uint8_t> patternBytes() {
        const std::vector<float> floats(module().pattern.get(),
                                        module().pattern.get() + 2 + module().recordedLength);
        return floatBytes(floats);
    }

    void sleep(uint32_t milliseconds) override { events.push_back("sleep " + std::to_string(milliseconds)); }

    RecorderHost audio;
    ScriptedDialogs dialogs;
    std::vector<std::string> events;
    // PinFilePath completes a File Name without the extension with ".qvw", as a host may.
    bool completeExtension = false;

private:
    // Hands the audio object's messages to the GUI object, those sent meanwhile included.
    void deliver() {
        while (delivered_ < audio.host.calls.size()) {
            const FakeHost::Call call = audio.host.calls[delivered_++];
            if (call.opcode != SE_HOST_MESSAGE_TO_GUI) continue;
            fromAudio(static_cast<uint32_t>(call.value), std::string(call.data.begin(), call.data.end()));
        }
    }
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float) {
        return static_cast<RecorderPair*>(handle)->answer(opcode, index, value, pointer);
    }
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* pointer) {
        if (opcode == SE_GUI_MESSAGE_TO_AUDIO) {
            const std::string data(static_cast<const char*>(pointer), static_cast<size_t>(index));
            events.push_back("MessageToAudio " + idText(static_cast<uint32_t>(value)) + " " +
                             std::string(data.c_str()));
            audio.host.plug()->dispatch(audio.host.plug(), SE_EV_MESSAGE_FROM_GUI, index, value,
                                        const_cast<char*>(data.data()), 0.0f);
        } else if (opcode == SE_GUI_SET_PIN_TEXT && index == fileName) {
            const std::string text = static_cast<const char*>(pointer);
            events.push_back("SetPinText 12 " + text);
            const bool complete = completeExtension && !text.empty() && !text.ends_with(".qvw");
            audio.host.filePath = text.empty() ? "" : folder_ + "/" + text + (complete ? ".qvw" : "");
            audio.setText(fileName, text);
        } else if (opcode == SE_GUI_GET_PIN_VALUE && index == fileOpenDlg) {
            std::memcpy(pointer, &openButton_, sizeof openButton_);
        }
        return 0;
    }

    std::string folder_;
    SEPlug* gui_ = nullptr;
    size_t delivered_ = 0;
    int32_t openButton_ = 0;
};

struct RecorderGuiTest : ::testing::Test {
    TemporaryFolder folder;
    RecorderPair pair{folder.path()};
};

TEST(RecorderGuiOpen, EmptiesTheNamesWhateverTheFlag) {
    for (int32_t restore : {0, 1}) {
        SEPlug* plug = makeModule(0, SE_PLUG_GUI, nullptr, nullptr);
        ASSERT_NE(plug, nullptr);
        auto* gui = static_cast<RecorderGui*>(plug->object);
        gui->fileTitle = "a";
        gui->filePath = "/b/a";
        plug->guiDispatch(plug, SE_GUI_EV_OPEN, restore, 0, nullptr, 0);
        EXPECT_EQ(gui->fileTitle, "");
        EXPECT_EQ(gui->filePath, "");
        plug->guiDispatch(plug, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0);
    }
}

TEST_F(RecorderGuiTest, SaveRunsTheDialogThenTheAudioObjectWritesTheChosenPath) {
    pair.record(3);
    pair.audio.host.filePath = folder.file("WarpPattern001.qvw");
    pair.dialogs.confirm(folder.file("take"));
    pair.pressSave();

    EXPECT_EQ(pair.events,
              (std::vector<std::string>{"save dialog", "MessageToAudio save " + folder.file("take.qvw"),
                                        "sleep 10", "SetPinText 12 take"}));
    ASSERT_EQ(pair.dialogs.shown.size(), 1u);
    EXPECT_EQ(pair.dialogs.shown[0].filter, filterBytes);
    // The file buffer starts with the name the audio object sent.
    EXPECT_EQ(pair.dialogs.shown[0].setup(),
              "save index=0 flags=0x2000A file=300 title=260 struct=76 start=\"" +
                  folder.file("WarpPattern001.qvw") + "\" startTitle=\"\"");
    EXPECT_EQ(readBytes(folder.file("take.qvw")), pair.patternBytes());
    EXPECT_EQ(pair.gui().fileTitle, "take");
    EXPECT_EQ(pair.gui().filePath, folder.file("take.qvw"));
}

TEST_F(RecorderGuiTest, TheExtensionIsAppendedCaseByCase) {
    struct Case {
        std::string chosen;
        std::string sent;
    };
    const Case cases[] = {
        {"take", "take.qvw"},         {"take.qvw", "take.qvw"},
        {"take.QVW", "take.QVW.qvw"}, {"take.qvw.x", "take.qvw.x.qvw"},
        {".qvw", ".qvw.qvw"},         {"abcd", "abcd.qvw"},
    };
    // Nothing is written: only what the GUI object sends is looked at.
    FailingFiles files(FailingFiles::Step::create, {Kind::other, 32});
    pair.module().useFiles(files);
    for (const Case& c : cases) {
        pair.events.clear();
        pair.dialogs.confirm(c.chosen, c.chosen);
        pair.pressSave();
        ASSERT_GE(pair.events.size(), 2u) << c.chosen;
        EXPECT_EQ(pair.events[1], "MessageToAudio save " + c.sent);
        EXPECT_EQ(pair.gui().filePath, c.sent);
        EXPECT_EQ(pair.gui().fileTitle, c.chosen) << "the title stays as the dialog wrote it";
    }
    pair.module().useFiles(platform::systemFiles());
}

TEST_F(RecorderGuiTest, ACancelledSaveDialogAsksWhyAndDoesNothingElse) {
    pair.dialogs.cancel();
    pair.pressSave();
    EXPECT_EQ(pair.events, (std::vector<std::string>{"save dialog", "extended error"}));
    EXPECT_TRUE(folder.contents().empty());
    EXPECT_TRUE(pair.dialogs.boxes.empty());
}

TEST_F(RecorderGuiTest, AReadOnlyTargetShowsTheBoxAndAsksAgainKeepingTheRecording) {
    const std::string lockedFile = folder.file("kept.qvw");
    const std::string lockedFolder = folder.file("locked");
    const std::vector<uint8_t> previous = floatBytes({60, 0, 9, 9});
    writeBytes(lockedFile, previous);
    std::filesystem::create_directory(lockedFolder);
    if (!folder.makeReadOnly(lockedFile) || !folder.makeReadOnly(lockedFolder))
        GTEST_SKIP() << "this system cannot make paths read-only";
    pair.record(4);
    const std::vector<uint8_t> recording = pair.patternBytes();

    struct Refused {
        std::string chosen;
        std::string title;
        bool hostCompletesTheExtension;
    };
    const Refused cases[] = {{lockedFile, "kept.qvw", false},
                             {lockedFolder + "/new.qvw", "new.qvw", false},
                             {folder.file("kept"), "kept", true}};  // saved as kept.qvw, File Name "kept"
    for (const Refused& c : cases) {
        const std::string refused = c.chosen.ends_with(".qvw") ? c.chosen : c.chosen + ".qvw";
        pair.completeExtension = c.hostCompletesTheExtension;
        pair.events.clear();
        pair.dialogs = ScriptedDialogs();
        pair.dialogs.onCall = [this](const std::string& call) { pair.events.push_back(call); };
        pair.dialogs.confirm(c.chosen, c.title);
        pair.dialogs.confirm(folder.file("other.qvw"));
        pair.pressSave();

        EXPECT_EQ(pair.events,
                  (std::vector<std::string>{"save dialog", "MessageToAudio save " + refused, "sleep 10",
                                            "SetPinText 12 " + c.title, "box", "save dialog",
                                            "MessageToAudio save " + folder.file("other.qvw"), "sleep 10",
                                            "SetPinText 12 other.qvw"}));
        ASSERT_EQ(pair.dialogs.boxes.size(), 1u);
        EXPECT_EQ(pair.dialogs.boxes[0].text, readOnlyText);
        EXPECT_EQ(pair.dialogs.boxes[0].caption, caption);
        EXPECT_EQ(pair.dialogs.boxes[0].style, 0u);
        ASSERT_EQ(pair.dialogs.shown.size(), 2u);
        EXPECT_EQ(pair.dialogs.shown[1].file, refused) << "the dialog opens again with the rejected name";
        // The File Name set after the refused save does not load the old file over the recording.
        EXPECT_EQ(readBytes(folder.file("other.qvw")), recording) << refused;
        EXPECT_EQ(readBytes(lockedFile), previous);
        EXPECT_TRUE(std::filesystem::is_empty(lockedFolder));
        EXPECT_EQ(pair.gui().filePath, folder.file("other.qvw")) << "the audio object loaded the saved file";
        std::filesystem::remove(folder.file("other.qvw"));
    }
}

// A path refused for its length (300 characters or more with the extension) is a failed save like the
// others: the File Name update that follows does not load the same-named file over the recording.
TEST_F(RecorderGuiTest, APathRefusedForItsLengthKeepsTheRecording) {
    const std::vector<uint8_t> old = floatBytes({60, 0, 9, 9});
    writeBytes(folder.file("old.qvw"), old);
    std::string deep = folder.path();
    while (deep.size() < 293) deep += "/" + std::string(std::min<size_t>(100, 292 - deep.size()), 'd');
    std::filesystem::create_directories(deep);
    const std::string chosen = deep + "/old";
    ASSERT_EQ(chosen.size() + 4, 301u);
    pair.record(4);
    const std::vector<uint8_t> recording = pair.patternBytes();
    pair.completeExtension = true;  // File Name "old" names old.qvw in the host's folder
    pair.dialogs.confirm(chosen);
    pair.pressSave();

    EXPECT_EQ(pair.events, (std::vector<std::string>{"save dialog", "MessageToAudio save " + chosen + ".qvw",
                                                     "sleep 10", "SetPinText 12 old", "box"}));
    ASSERT_EQ(pair.dialogs.boxes.size(), 1u);
    EXPECT_EQ(pair.dialogs.boxes[0].text,
              "File error " + std::to_string(platform::nameTooLongError().systemCode));
    EXPECT_EQ(pair.patternBytes(), recording);
    EXPECT_EQ(pair.module().mode, RecorderModule::Idle);
    EXPECT_EQ(readBytes(folder.file("old.qvw")), old);
}

TEST_F(RecorderGuiTest, OtherWriteErrorsShowTheirNumberWithoutAskingAgain) {
    using Step = FailingFiles::Step;
    const std::pair<FailingFiles, std::string> cases[] = {
        {FailingFiles(Step::create, {Kind::other, 32}), "File error 32"},  // a sharing violation
        {FailingFiles(Step::write, {Kind::other, 28}), "File error 28"},
    };
    for (const auto& [failing, text] : cases) {
        FailingFiles files = failing;
        pair.module().useFiles(files);
        pair.dialogs = ScriptedDialogs();
        pair.dialogs.confirm(folder.file("take.qvw"));
        pair.pressSave();
        pair.module().useFiles(platform::systemFiles());
        ASSERT_EQ(pair.dialogs.boxes.size(), 1u) << text;
        EXPECT_EQ(pair.dialogs.boxes[0].text, text);
        EXPECT_EQ(pair.dialogs.boxes[0].caption, caption);
        EXPECT_EQ(pair.dialogs.shown.size(), 1u);
    }
}

TEST_F(RecorderGuiTest, TheOpenDialogClearsThePatternAndThenLoadsTheFile) {
    writeBytes(folder.file("figure.qvw"), floatBytes({120, 0, 0.25f, 0.5f, 0.75f, 1.0f}));
    pair.dialogs.confirm(folder.file("figure.qvw"));
    pair.dialogs.cancel();
    pair.pressOpen();
    EXPECT_EQ(pair.events,
              (std::vector<std::string>{"open dialog", "SetPinText 12 ", "SetPinText 12 figure.qvw"}));
    ASSERT_EQ(pair.dialogs.shown.size(), 1u);
    EXPECT_EQ(pair.dialogs.shown[0].filter, filterBytes);
    EXPECT_EQ(pair.dialogs.shown[0].setup(),
              "open index=1 flags=0x1800 file=260 title=260 struct=76 start=\"\" startTitle=\"\"");
    EXPECT_EQ(pair.module().mode, RecorderModule::Playing);
    EXPECT_EQ(pair.module().position, 6);
    EXPECT_EQ(pair.gui().fileTitle, "figure.qvw");
    EXPECT_EQ(pair.gui().filePath, folder.file("figure.qvw")) << "from the audio object's \"file\"";
    const Frames frames = pair.audio.run(2);
    EXPECT_EQ(frames.rec[0], 0.5f);
    EXPECT_EQ(frames.x[0], 0.25f);

    // The next open dialog starts at that file; a cancel changes nothing.
    pair.events.clear();
    pair.pressOpen();
    EXPECT_EQ(pair.events, std::vector<std::string>{"open dialog"});
    EXPECT_EQ(pair.dialogs.shown[1].file, folder.file("figure.qvw"));
    EXPECT_EQ(pair.dialogs.shown[1].title, "figure.qvw");
    EXPECT_EQ(pair.gui().fileTitle, "figure.qvw");
}

TEST_F(RecorderGuiTest, NoOtherPinOpensADialog) {
    // File Open Dlg reads 0 here, so only its own change would open the dialog.
    for (int32_t pin : {2, 3, 10, 12, 15}) pair.gui().onGuiPinChange(pin);
    EXPECT_TRUE(pair.dialogs.shown.empty());
}

TEST_F(RecorderGuiTest, MessagesAreTakenAsTextsThatFitTheirBuffers) {
    struct Case {
        std::string id;
        std::string data;
        std::string dialogStart;  // the save dialog's starting name, or the box text for "uerr"
    };
    const Case cases[] = {
        {"save", std::string(500, 'a'), ""},         // no NUL within the 400 characters
        {"save", std::string(350, 'b') + '\0', ""},  // longer than the dialog's 300
        {"save", std::string(299, 'c') + '\0', std::string(299, 'c')},
        {"save", "short", "short"},  // no NUL: the bytes given
        {"save", "", ""},
        {"uerr", std::string("5\0\0\0\0\0\0\0\0\0", 10), "File error 5"},
        {"uerr", std::string("x\0\0\0\0\0\0\0\0\0", 10), "File error 0"},
        {"uerr", std::string("4294967295", 10), "File error -1"},
    };
    for (const Case& c : cases) {
        pair.dialogs = ScriptedDialogs();
        pair.fromAudio(SE_FOURCC(c.id[0], c.id[1], c.id[2], c.id[3]), c.data);
        if (c.id == "save") {
            ASSERT_EQ(pair.dialogs.shown.size(), 1u);
            EXPECT_EQ(pair.dialogs.shown[0].file, c.dialogStart) << c.data.size();
        } else {
            ASSERT_EQ(pair.dialogs.boxes.size(), 1u);
            EXPECT_EQ(pair.dialogs.boxes[0].text, c.dialogStart);
        }
    }
    pair.fromAudio(SE_FOURCC('f', 'i', 'l', 'e'), "/p/q.qvw");
    EXPECT_EQ(pair.gui().filePath, "/p/q.qvw");
    pair.fromAudio(SE_FOURCC('f', 'i', 'l', 'e'), std::string(450, 'f'));
    EXPECT_EQ(pair.gui().filePath, "");
    pair.dialogs = ScriptedDialogs();
    pair.fromAudio(SE_FOURCC('o', 'p', 'e', 'n'), "ignored");
    EXPECT_TRUE(pair.dialogs.shown.empty());
    EXPECT_TRUE(pair.dialogs.boxes.empty());
}

}  // namespace
