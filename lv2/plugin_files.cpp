// The module's files, kept off the audio thread: a file chosen through the path parameter is loaded, and
// a save the module asks for is written, by the host's worker thread while run() holds the outputs; the
// module's data travels in the state as the bytes of the file it writes and reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "editor_host.h"
#include "plugin_instance.h"

namespace lv2adapter {

namespace {

constexpr int ownerNone = 0;
constexpr int ownerAudio = 1;
constexpr int ownerOther = 2;
constexpr uint32_t workLoad = 0;
constexpr uint32_t workSave = 1;
constexpr uint32_t workReport = 2;
constexpr uint32_t workSaveTo = 3;

// A file of its own in the system's temporary folder; empty when none can be made.
std::string temporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/se-lv2-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return {};
    close(fd);
    return path;
}

// Why the file at `path` can give the module no take, or "" when it can: it is missing, no file (a
// folder, a device), cannot be read to its end, or is empty.
std::string unreadable(const std::string& path) {
    struct stat about {};
    if (stat(path.c_str(), &about) != 0) return std::strerror(errno);
    if (!S_ISREG(about.st_mode)) return "it is not a file";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    char buffer[65536];
    size_t total = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const std::string reason = std::strerror(errno);
            close(fd);
            return reason;
        }
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    close(fd);
    return total == 0 ? "it is empty" : "";
}

bool readWhole(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    bytes = text.str();
    return true;
}

}  // namespace

bool PluginInstance::enterAudio() {
    int expected = ownerNone;
    return owner_.compare_exchange_strong(expected, ownerAudio, std::memory_order_acquire);
}

void PluginInstance::leaveAudio() {
    owner_.store(ownerNone, std::memory_order_release);
}

void PluginInstance::enterOther() {
    for (int expected = ownerNone;
         !owner_.compare_exchange_weak(expected, ownerOther, std::memory_order_acquire); expected = ownerNone)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void PluginInstance::leaveOther() {
    owner_.store(ownerNone, std::memory_order_release);
}

void PluginInstance::holdOutputs(uint32_t frames) {
    for (int32_t position : audioOutputs_) {
        const AudioBuffer& buffer = audio_[static_cast<size_t>(position)];
        void* data = buffer.port >= 0 ? portData_[static_cast<size_t>(buffer.port)] : nullptr;
        if (data != nullptr) std::fill_n(static_cast<float*>(data), frames, buffer.last);
    }
    clock_ += frames;
}

void PluginInstance::scheduleWork(uint32_t kind, uint32_t pin, const void* data, uint32_t size) {
    if (schedule_ == nullptr) {
        problems_.fetch_or(problemNoWorker, std::memory_order_relaxed);
        return;
    }
    // The item: kind, pin, then up to one path of bytes (the host copies it).
    unsigned char item[2 * sizeof(uint32_t) + maxWorkBytes];
    const uint32_t copied = data != nullptr && size <= maxWorkBytes ? size : 0;
    std::memcpy(item, &kind, sizeof kind);
    std::memcpy(item + sizeof kind, &pin, sizeof pin);
    if (copied > 0) std::memcpy(item + 2 * sizeof(uint32_t), data, copied);
    schedule_->schedule_work(schedule_->handle, 2 * sizeof(uint32_t) + copied, item);
}

LV2_Worker_Status PluginInstance::work(LV2_Worker_Respond_Function, LV2_Worker_Respond_Handle, uint32_t size,
                                       const void* data) {
    if (size < 2 * sizeof(uint32_t) || data == nullptr) return LV2_WORKER_ERR_UNKNOWN;
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint32_t kind, pin;
    std::memcpy(&kind, bytes, sizeof kind);
    std::memcpy(&pin, bytes + sizeof kind, sizeof pin);
    enterOther();
    if (kind == workLoad) {
        loadPathPin();
    } else if (kind == workSave) {
        savePathPin();
    } else if (kind == workReport && editor_ && pin < pins_.size()) {
        editor_->report({static_cast<int32_t>(pin)});
    } else if (kind == workSaveTo) {
        // The module writes to the path it is given, as it does for a save dialog's answer.
        const std::string path(reinterpret_cast<const char*>(bytes) + 2 * sizeof(uint32_t),
                               size - 2 * sizeof(uint32_t));
        plug_->dispatch(plug_, SE_EV_MESSAGE_FROM_GUI, static_cast<int32_t>(path.size()),
                        static_cast<intptr_t>(saveRequestId_), const_cast<char*>(path.data()), 0.0f);
    }
    startAnnouncement();
    leaveOther();
    reportProblems();
    return LV2_WORKER_SUCCESS;
}

void PluginInstance::loadPathPin() {
    // With the module to itself: its File Name event reads the file (or clears the take for no name).
    if (pathPin_ < 0 || !moduleActivated_) return;
    const ModulePin& pin = pins_[static_cast<size_t>(pathPin_)];
    const std::string& path = store_[pathPin_].text;
    if (!path.empty()) {
        // The module would take a file it cannot read, or an empty one, as an empty take: say so instead,
        // and keep the take it holds.
        const std::string reason = unreadable(path);
        if (!reason.empty()) {
            log(uris_.logWarning,
                "cannot read the file '" + path + "': " + reason + "; what the module holds stays as it was");
            return;
        }
    }
    sendPinValue(pin, store_[pathPin_]);
}

void PluginInstance::savePathPin() {
    if (pathPin_ < 0 || saveRequestId_ == 0) return;
    const std::string& path = store_[pathPin_].text;
    if (path.empty() || path.front() != '/') {
        log(uris_.logWarning,
            "Save needs a file: choose one for '" + pins_[static_cast<size_t>(pathPin_)].name + "'");
        return;
    }
    const std::string copy = path;
    plug_->dispatch(plug_, SE_EV_MESSAGE_FROM_GUI, static_cast<int32_t>(copy.size() + 1),
                    static_cast<intptr_t>(saveRequestId_), const_cast<char*>(copy.c_str()), 0.0f);
}

bool PluginInstance::exportData(std::string& bytes) {
    if (!moduleProfile().dataInState || saveRequestId_ == 0 || !moduleActivated_) return false;
    const std::string path = temporaryFile();
    if (path.empty()) {
        log(uris_.logError,
            "cannot make a temporary file to save the take: " + std::string(std::strerror(errno)));
        return false;
    }
    if (dataHandedOnly_) {
        // Restored but not yet run: the module counts a loaded take in on its next sample.
        bytes = handedData_;
        std::remove(path.c_str());
        return true;
    }
    plug_->dispatch(plug_, SE_EV_MESSAGE_FROM_GUI, static_cast<int32_t>(path.size() + 1),
                    static_cast<intptr_t>(saveRequestId_), const_cast<char*>(path.c_str()), 0.0f);
    const bool read = readWhole(path, bytes);
    std::remove(path.c_str());
    return read;
}

void PluginInstance::importData() {
    // The data go to the module as the file it reads; the path pin then names the session's file again,
    // without another event, so that nothing else is loaded over them.
    const std::string path = temporaryFile();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(pendingData_.data(), static_cast<std::streamsize>(pendingData_.size()));
    file.close();
    if (path.empty() || !file) {
        log(uris_.logError, "cannot write a temporary file to restore the take");
        std::remove(path.c_str());
        return;
    }
    const ModulePin& pin = pins_[static_cast<size_t>(pathPin_)];
    const std::string name = store_[pathPin_].text;
    store_[pathPin_].text = path;
    sendPinValue(pin, store_[pathPin_]);
    store_[pathPin_].text = name;
    PinStore::write(pin, store_[pathPin_]);
    std::remove(path.c_str());
    handedData_ = pendingData_;
    dataHandedOnly_ = true;
}

void PluginInstance::applyDataOrPath() {
    if (!moduleActivated_ || pathPin_ < 0) return;
    if (pendingDataDue_)
        importData();
    else if (pendingPathDue_)
        loadPathPin();
    pendingDataDue_ = false;
    pendingPathDue_ = false;
    pendingData_.clear();
}

}  // namespace lv2adapter
