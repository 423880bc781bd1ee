// Pattern files on the audio side: the Save and File Name events, the "save" exchange with the GUI
// object, writing the buffer whole or not at all, and loading a file into the buffer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "recorder_module.h"
#include "replace_file.h"

namespace {

constexpr uint32_t saveId = SE_FOURCC('s', 'a', 'v', 'e');
constexpr uint32_t fileId = SE_FOURCC('f', 'i', 'l', 'e');
constexpr uint32_t readOnlyId = SE_FOURCC('r', 'd', 'o', 'n');
constexpr uint32_t errorId = SE_FOURCC('u', 'e', 'r', 'r');
// "uerr" carries the error code as NUL-terminated decimal text in a block of this many bytes.
constexpr int32_t errorTextBytes = 10;
// The header (tempo and reserved word) ahead of the points.
constexpr int64_t headerBytes = 8;

// The file's name without its folders, after the last separator of either system.
const char* lastPathPart(const char* path) {
    const char* part = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\') part = c + 1;
    return part;
}

// Whether the name in `text` is `name`, or `name` without the ".qvw" a save appends.
bool sameName(const char* text, const char* name) {
    const char* typed = lastPathPart(text);
    const size_t length = std::strlen(typed);
    return std::strcmp(typed, name) == 0 ||
           (std::strncmp(typed, name, length) == 0 && std::strcmp(name + length, ".qvw") == 0);
}

// Whether every value a load brings into the buffer from index 2 on (the points) is a finite number. The
// tempo word and the reserved word are not played, and are taken as they are.
bool playsOnlyNumbers(const float* values, size_t count) {
    for (size_t k = 2; k < count; ++k)
        if (!std::isfinite(values[k])) return false;
    return true;
}

}  // namespace

void RecorderModule::sendText(uint32_t id, const char* text) {
    sendMessageToGui(id, static_cast<int32_t>(std::strlen(text) + 1), text);
}

void RecorderModule::fetchPatternPath() {
    patternPath[0] = '\0';
    callHost(SE_HOST_PIN_FILE_PATH, fileNamePosition, pathSize, patternPath);
    patternPath[pathSize - 1] = '\0';
}

void RecorderModule::onSaveButton() {
    if (!save && previousSave && pattern != nullptr) {
        fetchPatternPath();
        requestSave();
    }
    previousSave = save;
}

void RecorderModule::requestSave() {
    if (mode == Recording) mode = Idle;
    recordedLength = heldTakeLength();
    sendText(saveId, patternPath);
}

void RecorderModule::onGuiMessage(uint32_t id, int32_t byteCount, const void* data) {
    if (id != saveId) return;
    const auto* text = static_cast<const char*>(data);
    const size_t length =
        text != nullptr && byteCount > 0 ? strnlen(text, static_cast<size_t>(byteCount)) : 0;
    if (length >= static_cast<size_t>(pathSize)) {
        // Cutting the name would save to another file than the one chosen: refuse it instead, as a
        // failed save.
        reportWriteError(platform::nameTooLongError());
        failedSaveName_ = lastPathPart(std::string(text, length).c_str());
        return;
    }
    saving = true;
    if (length > 0) std::memcpy(patternPath, text, length);  // no data: the empty path, failing as it must
    patternPath[length] = '\0';
    writePattern();
}

void RecorderModule::reportWriteError(const platform::FileError& error) {
    using Kind = platform::FileError::Kind;
    if (error.kind == Kind::accessDenied || error.kind == Kind::readOnly) {
        sendText(readOnlyId, patternPath);
        return;
    }
    char text[errorTextBytes] = {};
    std::to_chars(text, text + errorTextBytes - 1, error.systemCode);
    sendMessageToGui(errorId, errorTextBytes, text);
}

void RecorderModule::writePattern() {
    failedSaveName_.clear();
    if (pattern == nullptr) {
        saving = false;
        return;
    }
    // The header and the held take's floats, never more than the buffer holds (a short or empty loaded
    // file leaves recordedLength below 0, a second activation may have shrunk the buffer).
    const int64_t wanted = headerBytes + 4 * static_cast<int64_t>(heldTakeLength());
    const auto bytes = static_cast<uint32_t>(
        std::clamp<int64_t>(wanted, 0, std::min<int64_t>(4 * int64_t{capacity}, UINT32_MAX)));

    // The file is written beside its target and takes its place only when complete, so a failed save
    // leaves the previous file as it was.
    const platform::FileError error = platform::replaceFile(*files_, patternPath, pattern.get(), bytes);
    if (error.kind != platform::FileError::Kind::none) {
        reportWriteError(error);
        failedSaveName_ = lastPathPart(patternPath);
    }
    saving = false;
}

void RecorderModule::onFileName() {
    // The GUI object sets File Name to the chosen name after every save, as typed (the path it saved to
    // may have ".qvw" appended). After a failed one that name is the file that could not be replaced,
    // wherever the host finds it, and loading it would put the file's old pattern in place of the one
    // not yet saved.
    const bool namesTheFailedSave =
        !failedSaveName_.empty() && fileName != nullptr && sameName(fileName, failedSaveName_.c_str());
    failedSaveName_.clear();
    if (fileName == nullptr || fileName[0] == '\0') {
        clearPattern();
        return;
    }
    fetchPatternPath();
    if (!saving && !namesTheFailedSave) loadPattern();
}

void RecorderModule::clearPattern() {
    mode = Idle;
    lastMode = Playing;  // the engine runs its stop sequence at the next sample
    if (pattern != nullptr) std::fill(pattern.get(), pattern.get() + capacity, 0.0f);
    currentX = 0.0f;
    currentY = 0.0f;
}

void RecorderModule::loadPattern() {
    platform::Files& files = *files_;
    const platform::FileHandle file = files.openForReading(patternPath);
    if (!file.valid()) return;  // a file that cannot be opened is ignored, without a message
    uint64_t size = 0;
    if (!files.size(file, size)) size = 0;
    // Sizes are 32-bit, as the file calls report them; beyond that the file is read as far as it goes.
    const uint64_t bytes = std::min<uint64_t>(size, UINT32_MAX);
    // A file larger than the buffer comes into a new one of its size, zeroed; without memory for it the
    // file is read as far as the present buffer holds.
    std::unique_ptr<float[]> larger;
    if (bytes > 4 * static_cast<uint64_t>(capacity))
        larger.reset(new (std::nothrow) float[static_cast<size_t>(bytes / 4)]());
    const uint64_t bufferBytes = larger != nullptr ? bytes / 4 * 4 : 4 * static_cast<uint64_t>(capacity);
    const auto room = static_cast<uint32_t>(std::min(bufferBytes, bytes));
    const size_t touched = (static_cast<size_t>(room) + 3) / 4;  // floats the read may change
    // The file is read beside the buffer, over a copy of what it replaces, and takes its place only when
    // every point it brings is a number: a refused file leaves the buffer as it was.
    std::unique_ptr<float[]> staging;
    if (larger == nullptr) {
        staging.reset(new (std::nothrow) float[std::max<size_t>(touched, 1)]);
        if (staging == nullptr) {
            files.close(file);
            return;
        }
        std::copy(pattern.get(), pattern.get() + touched, staging.get());
    }
    float* const incoming = larger != nullptr ? larger.get() : staging.get();
    uint32_t read = 0;
    files.read(file, incoming, room, read);  // a short or failed read is not reported
    files.close(file);
    const size_t changed = (static_cast<size_t>(read) + 3) / 4;
    // Points that are not numbers would play as outputs that are not numbers: such a file is ignored,
    // as one that cannot be opened.
    if (!playsOnlyNumbers(incoming, changed)) return;
    if (larger != nullptr) {
        pattern = std::move(larger);
        capacity = static_cast<int32_t>(bytes / 4);
        lastPairStart = capacity - 2;
    } else {
        std::copy(staging.get(), staging.get() + changed, pattern.get());
    }

    position = static_cast<int32_t>(read / 4);
    lastMode = Recording;  // playback starts at the next sample, with the range of the loaded length
    mode = Playing;
    takeTempoFromPattern();
    sendText(fileId, patternPath);
}
