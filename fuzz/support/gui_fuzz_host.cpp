// The GUI fuzz host's event decoding and answers, the file dialogs' answers confined to a private folder.
#include "gui_fuzz_host.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "pin_table.h"
#include "private_folder.h"

// Plays the host to a GUI module: it sends events through guiDispatch and answers the module's
// requests, which arrive through callback. The constructor learns pin kinds and default texts from
// a short-lived audio module, then makes the GUI one. run decodes bytes into opens, paints, mouse
// events, pin changes, audio messages and queued dialog answers; a queued answer takes effect only
// when the module opens a dialog. pins_ serves both directions: the setters here and the module's
// own requests write it, and the module reads it back on request.
extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace {

// The message ids the deliverables' GUI objects take from their audio objects, and one nobody takes.
constexpr uint32_t audioMessageIds[] = {SE_FOURCC('s', 'a', 'v', 'e'), SE_FOURCC('f', 'i', 'l', 'e'),
                                        SE_FOURCC('r', 'd', 'o', 'n'), SE_FOURCC('u', 'e', 'r', 'r'),
                                        SE_FOURCC('o', 'p', 'e', 'n'), SE_FOURCC('n', 'o', 'p', 'e')};

void fail(const char* what) {
    std::fprintf(stderr, "gui fuzz host: %s\n", what);
    std::abort();
}

// The pattern of the dialog's first filter pair without its "*" (".qv8"), or nothing.
std::string filterExtension(const char* filter) {
    if (filter == nullptr) return {};
    const char* pattern = filter + std::strlen(filter) + 1;
    if (*pattern == '*') ++pattern;
    return std::strlen(pattern) < 16 ? pattern : "";
}

bool exists(const std::string& path) {
    // True for a folder as well as a file, which the parent check in runFileDialog relies on; a
    // path stat refuses, such as one with too long a name, counts as missing.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

intptr_t noAnswer(void*, int32_t, int32_t, intptr_t, void*, float) {
    return 0;
}

}  // namespace

const std::string& GuiFuzzHost::folder() {
    static const std::string made = [] {
        // The read-only folder gets its write permission back first, so that it can be removed.
        const std::string folder = fuzzfolder::make(
            "se_fuzz_gui", [](const char* path) { chmod((std::string(path) + "/ro").c_str(), 0755); });
        // Without write permission: it stops a save unless we run as root, where the write lands in it.
        if (mkdir((folder + "/ro").c_str(), 0555) != 0) fail("cannot make the read-only folder");
        return folder;
    }();
    return made;
}

void GuiFuzzHost::writeLoadFile(const uint8_t* data, size_t size) {
    // The name must match the one runFileDialog gives a good open answer. Truncating keeps the
    // tail of a longer earlier input out of this one.
    std::ofstream file(folder() + "/input.qv8", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!file) fail("cannot write the load file");
}

GuiFuzzHost::GuiFuzzHost() {
    folder();
    // This audio object exists only to be described: its requests are answered with 0, and it is
    // disposed before the GUI object is made.
    SEPlug* audio = makeModule(0, SE_PLUG_AUDIO, &noAnswer, nullptr);
    if (audio == nullptr) fail("makeModule made no audio object");
    const PinTable table = PinTable::describe(audio);
    for (const PinInfo& declared : table.pins()) {
        Pin pin;
        pin.kind = declared.declaration.kind;
        if (pin.kind == SE_KIND_TEXT) pin.text = declared.defaultText;
        pins_.push_back(pin);
    }
    audio->dispatch(audio, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
    // pins_ is filled first, so pin requests made while the GUI object is being created already
    // find their kinds and default texts. The object gets this host's address as its handle, so
    // the host must not move.
    plug_ = makeModule(0, SE_PLUG_GUI, &GuiFuzzHost::callback, this);
    if (plug_ == nullptr) fail("makeModule made no GUI object");
}

GuiFuzzHost::~GuiFuzzHost() {
    plug_->guiDispatch(plug_, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0);
}

GuiFuzzHost::Pin* GuiFuzzHost::pin(int32_t index) {
    // Null stands for an index outside the declared pins. Callers test for it, as run sends one
    // such index on purpose and the module may ask for one.
    return index >= 0 && index < pinCount() ? &pins_[static_cast<size_t>(index)] : nullptr;
}

void GuiFuzzHost::open(bool restore) {
    plug_->guiDispatch(plug_, SE_GUI_EV_OPEN, restore ? 1 : 0, 0, nullptr, 0);
}

void GuiFuzzHost::paint(int32_t width, int32_t height) {
    panel_.width = width;
    panel_.height = height;
    plug_->guiDispatch(plug_, SE_GUI_EV_PAINT, 0, reinterpret_cast<intptr_t>(canvas_.deviceContext()),
                       &panel_, 0);
}

void GuiFuzzHost::mouse(int32_t event, int32_t x, int32_t y, int32_t keys) {
    plug_->guiDispatch(plug_, event, x, y, &panel_, keys);
}

void GuiFuzzHost::audioMessage(uint32_t id, const std::string& data) {
    // Sent as the audio object sends it: the bytes and their count, the NUL not always included.
    plug_->guiDispatch(plug_, SE_GUI_EV_MESSAGE_FROM_AUDIO, static_cast<int32_t>(data.size()),
                       static_cast<intptr_t>(id), data.empty() ? nullptr : const_cast<char*>(data.data()), 0);
}

void GuiFuzzHost::setInt(int32_t index, int32_t value) {
    // Only stores the value; the GUI object hears of it through change(), which therefore comes
    // after. An unknown pin is ignored.
    if (Pin* p = pin(index)) p->value = static_cast<uint32_t>(value);
}

void GuiFuzzHost::setText(int32_t index, const std::string& text) {
    if (Pin* p = pin(index)) p->text = text;
}

void GuiFuzzHost::change(int32_t index) {
    plug_->guiDispatch(plug_, SE_GUI_EV_PIN_CHANGE, index, 0, nullptr, 0);
}

void GuiFuzzHost::setRandomValue(int32_t index, ByteReader& bytes) {
    Pin* p = pin(index);
    if (p == nullptr) return;
    if (p->kind == SE_KIND_TEXT) {
        p->text = bytes.text(4000);
        return;
    }
    if (p->kind == SE_KIND_FLOAT) {
        const float value = bytes.finiteFloat();
        std::memcpy(&p->value, &value, sizeof value);
        return;
    }
    // Small values most of the time (the buttons' 0 and 1, the lists' entries), any 32 bits otherwise.
    const uint8_t choice = bytes.byte();
    // Below 200, the remainder minus 2 gives -2 to 9: a choice of 14 gives 0, and 24 gives -2,
    // stored as 0xFFFFFFFE. From 200 on, a full 32-bit value is read as well.
    p->value = choice < 200 ? static_cast<uint32_t>(static_cast<int32_t>(choice % 12) - 2) : bytes.u32();
}

void GuiFuzzHost::run(ByteReader& bytes, int events) {
    int paintsLeft = paintBudget;
    for (int event = 0; event < events && !bytes.empty(); ++event) {
        const uint8_t op = bytes.byte();
        switch (op % 8) {
            case 0:
                open((op & 0x80) != 0);
                break;
            case 1: {
                // The size is read before the budget is tested, so the bytes after a skipped paint
                // decode the same as after a sent one. Each side is 1 to 2000.
                const int32_t width = 1 + bytes.u16() % 2000;
                const int32_t height = 1 + bytes.u16() % 2000;
                if (paintsLeft > 0) {
                    --paintsLeft;
                    paint(width, height);
                }
                break;
            }
            case 2:
            case 3:
            case 4: {
                const int32_t events[] = {SE_GUI_EV_MOUSE_DOWN, SE_GUI_EV_MOUSE_MOVE, SE_GUI_EV_MOUSE_UP};
                // Signed 16-bit coordinates also reach points left of, above and far beyond the
                // panel. op % 8 is 2 to 4 here, so subtracting 2 picks one of the three events.
                const auto x = static_cast<int16_t>(bytes.u16());
                const auto y = static_cast<int16_t>(bytes.u16());
                mouse(events[op % 8 - 2], x, y, bytes.byte());
                break;
            }
            case 5: {
                // One past the last pin too: a host may report a pin the object never declared.
                const int32_t index = bytes.byte() % (pinCount() + 1);
                setRandomValue(index, bytes);
                change(index);
                break;
            }
            case 6:
                // The cast is valid because answerCount equals the number of Answer values; a new
                // value needs the count raised with it.
                queueAnswer(static_cast<Answer>(bytes.byte() % answerCount));
                break;
            default: {
                const uint32_t id = audioMessageIds[bytes.byte() % std::size(audioMessageIds)];
                audioMessage(id, bytes.text(700));
                break;
            }
        }
    }
}

intptr_t GuiFuzzHost::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                               float opt) {
    return static_cast<GuiFuzzHost*>(handle)->answer(opcode, index, value, pointer, opt);
}

intptr_t GuiFuzzHost::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    switch (opcode) {
        case SE_GUI_MESSAGE_TO_AUDIO:
            // Read whole, as a host passing it on would.
            if (index > 0 && pointer == nullptr) fail("a message to the audio object without its bytes");
            // index is the byte count here. Adding each byte to sink_ touches the whole range, so
            // AddressSanitizer can catch a count larger than the buffer.
            for (int32_t i = 0; i < index; ++i) sink_ += static_cast<const uint8_t*>(pointer)[i];
            return 0;
        case SE_GUI_SET_PIN_TEXT:
            if (Pin* p = pin(index); p != nullptr && pointer != nullptr)
                p->text = static_cast<const char*>(pointer);
            return 0;
        case SE_GUI_GET_PIN_TEXT: {
            // Static, so the pointer returned for an unknown pin outlives this call; a known pin's
            // pointer is good until its text next changes.
            static const std::string none;
            const Pin* p = pin(index);
            return reinterpret_cast<intptr_t>((p != nullptr ? p->text : none).c_str());
        }
        case SE_GUI_GET_PIN_VALUE:
            if (pointer != nullptr) {
                const Pin* p = pin(index);
                const uint32_t bits = p != nullptr ? p->value : 0;
                std::memcpy(pointer, &bits, sizeof bits);
            }
            return 0;
        case SE_GUI_SET_PIN_VALUE:
            if (Pin* p = pin(index)) {
                // A float arrives in opt and the other kinds in value, so the pin's kind decides
                // which argument to store.
                if (p->kind == SE_KIND_FLOAT)
                    std::memcpy(&p->value, &opt, sizeof opt);
                else
                    p->value = static_cast<uint32_t>(value);
            }
            return 0;
        case SE_GUI_SET_PIN_LIST:
            if (pointer != nullptr)
                sink_ += static_cast<uint32_t>(std::strlen(static_cast<const char*>(pointer)));
            return 0;
        case SE_GUI_CAPTURE_MOUSE:
            captured_ = true;
            return 0;
        case SE_GUI_RELEASE_MOUSE:
            captured_ = false;
            return 0;
        case SE_GUI_IS_MOUSE_CAPTURED:
            return captured_ ? 1 : 0;
        case SE_GUI_RESOLVE_FILE_NAME:
            resolveFileName(value, static_cast<char16_t*>(pointer));
            return 0;
        case SE_GUI_OPEN_FILE_DIALOG:
        case SE_GUI_SAVE_FILE_DIALOG:
            return runFileDialog(opcode == SE_GUI_SAVE_FILE_DIALOG, static_cast<SEFileDialog*>(pointer));
        case SE_GUI_DIALOG_ERROR:
            return dialogError_;
        case SE_GUI_MESSAGE_BOX: {
            const auto* box = static_cast<const SEMessageBox*>(pointer);
            if (box == nullptr) fail("a message box without its record");
            if (box->text != nullptr) sink_ += static_cast<uint32_t>(std::strlen(box->text));
            if (box->caption != nullptr) sink_ += static_cast<uint32_t>(std::strlen(box->caption));
            return 1;
        }
        default:
            return 0;
    }
}

void GuiFuzzHost::resolveFileName(intptr_t size, char16_t* name) {
    // Whatever the name, it resolves to one of 16 files in the private folder; a name too long for the
    // object's buffers stays too long.
    if (name == nullptr || size <= 0) return;
    std::u16string given;
    for (intptr_t i = 0; i < size && name[i] != u'\0'; ++i) given += name[i];
    if (given.empty()) return;
    std::string path = folder() + "/r" + std::to_string(std::hash<std::u16string>{}(given) % 16);
    if (given.size() >= 290) path += std::string(290, 'x');
    // A path that does not fit leaves an empty name rather than a cut one: with size 300, a given
    // name of 290 characters or more ends as an empty string.
    const size_t length = path.size() < static_cast<size_t>(size) ? path.size() : 0;
    for (size_t i = 0; i < length; ++i) name[i] = static_cast<char16_t>(path[i]);
    name[length] = u'\0';
}

intptr_t GuiFuzzHost::runFileDialog(bool save, SEFileDialog* dialog) {
    if (dialog == nullptr) fail("a file dialog without its record");
    if (dialog->file == nullptr || dialog->fileSize == 0) fail("a file dialog without a file buffer");
    // The starting name is read as a dialog would, within its buffer.
    sink_ += static_cast<uint32_t>(strnlen(dialog->file, dialog->fileSize));
    const Answer answer = answers_.empty() ? Answer::cancel : answers_.front();
    if (!answers_.empty()) answers_.pop_front();
    // Cleared for each dialog, so a module asking SE_GUI_DIALOG_ERROR after a 0 can tell a cancel
    // from a buffer that was too small.
    dialogError_ = 0;
    const std::string extension = filterExtension(dialog->filter);
    std::string name;
    std::string path;
    switch (answer) {
        case Answer::cancel:
            return 0;
        case Answer::good:
            name = save ? "g" + std::to_string(saves_++ % 4) + extension : "input.qv8";
            // Until writeLoadFile has run there is no input.qv8, so an open falls back to the
            // first of the save names, g0, with this dialog's own extension.
            if (!save && !exists(folder() + "/" + name)) name = "g0" + extension;
            path = folder() + "/" + name;
            break;
        case Answer::readOnly:
            name = "n" + extension;
            path = folder() + ((readOnlyTurn_++ % 2) == 0 ? "/ro/" : "/missing/") + name;
            break;
        case Answer::overLong:
        case Answer::beyondBuffer: {
            // Room is what the folder, a slash and the NUL leave for the name: a 260-byte buffer
            // and a 23-character folder leave 260 - 1 - 23 - 1 = 235. An overLong path then has
            // 259 characters and just fits, or fewer with a small title buffer, while beyondBuffer
            // makes a name of 535. The comparison keeps the unsigned subtraction from wrapping.
            const size_t room =
                dialog->fileSize - 1 > folder().size() + 1 ? dialog->fileSize - 1 - folder().size() - 1 : 0;
            // Over-long: as long as both buffers allow, which is past the file system's name limit.
            size_t length = room;
            if (dialog->fileTitle != nullptr && dialog->fileTitleSize > 0)
                length = std::min<size_t>(length, dialog->fileTitleSize - 1);
            name = std::string(answer == Answer::overLong ? length : room + 300, 'x');
            path = folder() + "/" + name;
            break;
        }
    }
    // The existence rules of the dialog's flags: a missing file or folder is not confirmed.
    const std::string parent = path.substr(0, path.rfind('/'));
    // These tests come before the size test, so a file missing under SE_DIALOG_FILE_MUST_EXIST
    // ends like a cancel, with the error still 0, however long its path.
    if ((dialog->flags & SE_DIALOG_FILE_MUST_EXIST) != 0 && !exists(path)) return 0;
    if ((dialog->flags & SE_DIALOG_PATH_MUST_EXIST) != 0 && !exists(parent)) return 0;
    // A length equal to the buffer size is refused too, since the copies below add a NUL; a title
    // buffer of size 0 is refused for the same reason.
    if (path.size() >= dialog->fileSize ||
        (dialog->fileTitle != nullptr && name.size() >= dialog->fileTitleSize)) {
        dialogError_ = SE_DIALOG_BUFFER_TOO_SMALL;
        return 0;
    }
    std::memcpy(dialog->file, path.c_str(), path.size() + 1);
    if (dialog->fileTitle != nullptr) std::memcpy(dialog->fileTitle, name.c_str(), name.size() + 1);
    return 1;
}
