// The fuzz host's event decoding, host answers and output check.
#include "fuzz_host.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "pin_table.h"
#include "private_folder.h"

// Drives one audio module through its dispatch call and answers what it asks back. The constructor
// makes the module and copies its pin declarations into pins_; start sizes the audio buffers,
// collects the inputs and activates the module, so it comes before run or process. run turns bytes
// into pin changes, processing and GUI messages, while callback serves buffers, time and file
// paths from the same pins_, clock_ and timeInfo_. Both ways of processing pass through
// processRange, which feeds streaming inputs, advances the clock and aborts on a non-finite output
// unless that check is off.
extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace {

constexpr uint32_t guiMessageIds[] = {SE_FOURCC('s', 'a', 'v', 'e'), SE_FOURCC('f', 'i', 'l', 'e'),
                                      SE_FOURCC('e', 'n', 'v', 'p'), SE_FOURCC('n', 'o', 'd', 'e')};

// Every file a module is told to write lands in one private folder, whatever the fuzzed name, under one
// of 64 names (so millions of runs leave 64 files, removed at exit); a name too long for the module's
// buffers stays too long.
const char* fuzzFolder() {
    static const char* const folder = fuzzfolder::make("se_fuzz_files", nullptr);
    return folder;
}

std::string confinedPath(const std::string& name) {
    // An empty name stays empty, so having no file remains a case of its own. Equal names hash to
    // the same file, so a file saved through a GUI message is reachable from a pin with the same
    // text; different names may share one.
    if (name.empty()) return name;
    std::string path = std::string(fuzzFolder()) + "/f" + std::to_string(std::hash<std::string>{}(name) % 64);
    if (name.size() >= 290) path += std::string(290, 'x');
    return path;
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz host: %s\n", what);
    std::abort();
}

}  // namespace

std::string FuzzHost::filePath(const std::string& name) {
    return confinedPath(name);
}

FuzzHost::FuzzHost() {
    // The module keeps this object's address as its handle, so the host must not move. Requests
    // made while the module is being created find no pins, since pins_ is filled further down.
    plug_ = makeModule(0, SE_PLUG_AUDIO, &FuzzHost::callback, this);
    if (plug_ == nullptr) fail("makeModule made no audio object");
    const double tempo = 120.0;
    std::memcpy(timeInfo_ + SE_TIME_INFO_TEMPO_OFFSET, &tempo, sizeof tempo);
    const PinTable table = PinTable::describe(plug_);
    for (const PinInfo& declared : table.pins()) {
        Pin pin;
        pin.declaration = declared.declaration;
        pin.position = declared.position;
        pins_.push_back(std::move(pin));
    }
}

FuzzHost::~FuzzHost() {
    // Members are destroyed only after this body, so the buffers and texts the module was given
    // still exist while it disposes.
    plug_->dispatch(plug_, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
}

void FuzzHost::start(float rate, int32_t blockSize) {
    blockSize_ = blockSize;
    plug_->dispatch(plug_, SE_EV_RATE_CHANGE, 0, 0, nullptr, rate);
    plug_->dispatch(plug_, SE_EV_BLOCK_CHANGE, 0, blockSize, nullptr, 0.0f);
    for (size_t i = 0; i < pins_.size(); ++i) {
        Pin& pin = pins_[i];
        if (pin.position < 0) continue;
        // Sized before SE_EV_ACTIVATE, so that a buffer address asked for during activation is not
        // the 0 that callback returns for an empty buffer.
        if (pin.declaration.kind == SE_KIND_AUDIO) pin.buffer.assign(static_cast<size_t>(blockSize), 0.0f);
        if (pin.declaration.direction == SE_DIR_IN) inputs_.push_back(i);
        if (pin.declaration.kind == SE_KIND_TEXT && pin.declaration.variableAddress != nullptr) {
            pin.text =
                std::make_shared<std::string>(pin.declaration.defaultText ? pin.declaration.defaultText : "");
            // The module's variable holds a pointer to the characters, not the characters, so the
            // pointer itself is copied and pin.text must keep the string alive.
            const char* address = pin.text->c_str();
            std::memcpy(pin.declaration.variableAddress, &address, sizeof address);
        }
    }
    plug_->dispatch(plug_, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
}

FuzzHost::Pin* FuzzHost::atPosition(int32_t position) {
    for (Pin& pin : pins_)
        if (pin.position == position && position >= 0) return &pin;
    return nullptr;
}

intptr_t FuzzHost::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                            float opt) {
    (void)opt;
    auto& host = *static_cast<FuzzHost*>(handle);
    switch (opcode) {
        case SE_HOST_CURRENT_TIME:
            return static_cast<intptr_t>(host.clock_);
        case SE_HOST_TIME_INFO:
            return reinterpret_cast<intptr_t>(host.timeInfo_);
        case SE_HOST_BUFFER_ADDRESS: {
            Pin* pin = host.atPosition(index);
            return pin != nullptr && !pin->buffer.empty() ? reinterpret_cast<intptr_t>(pin->buffer.data())
                                                          : 0;
        }
        case SE_HOST_PIN_TOTAL:
            return static_cast<intptr_t>(host.pins_.size());
        case SE_HOST_PIN_FILE_PATH: {
            Pin* pin = host.atPosition(index);
            const std::string name = confinedPath(pin != nullptr && pin->text ? *pin->text : std::string());
            if (pointer != nullptr && value > 0) {
                // A path that does not fit with its NUL is answered as an empty string, not cut
                // short: with value 20, 19 characters are copied whole and 20 give an empty
                // string.
                const size_t copied = name.size() < static_cast<size_t>(value) ? name.size() : 0;
                std::memcpy(pointer, name.data(), copied);
                static_cast<char*>(pointer)[copied] = '\0';
            }
            return 0;
        }
        default:
            return 0;
    }
}

void FuzzHost::sendState(const Pin& pin, int32_t state) {
    plug_->dispatch(plug_, SE_EV_PIN_STATE, pin.position, state, nullptr, 0.0f);
}

void FuzzHost::setRandomValue(Pin& pin, ByteReader& bytes) {
    void* address = pin.declaration.variableAddress;
    switch (pin.declaration.kind) {
        case SE_KIND_AUDIO: {
            const float constant = bytes.audioSample();
            // Fills the whole block, so a one-off input holds this constant until its next event,
            // while a streaming one has its samples overwritten by processRange before each
            // process call.
            std::fill(pin.buffer.begin(), pin.buffer.end(), constant);
            pin.streaming = (bytes.byte() & 1) != 0;
            sendState(pin, pin.streaming ? SE_STATE_STREAMING : SE_STATE_ONE_OFF);
            return;
        }
        case SE_KIND_TEXT:
            if (address == nullptr) return;
            // setText sends the pin state itself, hence the return instead of a break to the
            // shared sendState. The index comes from the pin's address, so pin must be an element
            // of pins_.
            setText(static_cast<int32_t>(&pin - pins_.data()), bytes.text(2000));
            return;
        case SE_KIND_LIST: {
            // Each kind is copied at its own width: two bytes here, one for a bool, four for an
            // int or float. Without a variable address the bytes are still read and the state
            // event still sent.
            const auto value = static_cast<int16_t>(bytes.u16());
            if (address != nullptr) std::memcpy(address, &value, sizeof value);
            break;
        }
        case SE_KIND_BOOL: {
            const uint8_t value = bytes.byte() & 1;
            if (address != nullptr) std::memcpy(address, &value, sizeof value);
            break;
        }
        case SE_KIND_INT: {
            const auto value = static_cast<int32_t>(bytes.u32());
            if (address != nullptr) std::memcpy(address, &value, sizeof value);
            break;
        }
        case SE_KIND_FLOAT: {
            const float value = bytes.finiteFloat();
            if (address != nullptr) std::memcpy(address, &value, sizeof value);
            break;
        }
        default:
            return;
    }
    sendState(pin, SE_STATE_ONE_OFF);
}

int32_t FuzzHost::findPin(const char* name) const {
    for (size_t i = 0; i < pins_.size(); ++i)
        if (pins_[i].declaration.name != nullptr && std::strcmp(pins_[i].declaration.name, name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

void FuzzHost::setText(int32_t index, const std::string& text) {
    // at() throws on an index outside pins_, including the -1 findPin gives for an unknown name,
    // which becomes a huge size_t.
    Pin& pin = pins_.at(static_cast<size_t>(index));
    // The old text stays alive until the module has seen the new one, as a host's pin storage would.
    pin.text = std::make_shared<std::string>(text);
    const char* address = pin.text->c_str();
    std::memcpy(pin.declaration.variableAddress, &address, sizeof address);
    sendState(pin, SE_STATE_ONE_OFF);
}

void FuzzHost::setFloat(int32_t index, float value) {
    Pin& pin = pins_.at(static_cast<size_t>(index));
    std::memcpy(pin.declaration.variableAddress, &value, sizeof value);
    sendState(pin, SE_STATE_ONE_OFF);
}

void FuzzHost::setBool(int32_t index, bool value) {
    Pin& pin = pins_.at(static_cast<size_t>(index));
    const uint8_t byte = value ? 1 : 0;
    std::memcpy(pin.declaration.variableAddress, &byte, sizeof byte);
    sendState(pin, SE_STATE_ONE_OFF);
}

void FuzzHost::processRange(int32_t offset, int32_t count, ByteReader* noise) {
    for (size_t i : inputs_) {
        Pin& pin = pins_[i];
        if (!pin.streaming || pin.buffer.empty()) continue;
        // Noise bytes are taken as signed and divided by 64, so samples run from -2.0 (byte 0x80)
        // to 1.984375 (byte 0x7f), one byte per sample and input. Without a reader the input is a
        // steady 0.25.
        for (int32_t s = offset; s < offset + count; ++s)
            pin.buffer[static_cast<size_t>(s)] =
                noise != nullptr ? static_cast<float>(static_cast<int8_t>(noise->byte())) / 64.0f : 0.25f;
    }
    plug_->process(plug_, offset, count);
    // Advanced after the call, so SE_HOST_CURRENT_TIME asked during process gives the time of the
    // range's first sample.
    clock_ += count;
    if (!checkOutputs_) return;
    for (const Pin& pin : pins_) {
        if (pin.declaration.direction != SE_DIR_OUT || pin.buffer.empty()) continue;
        for (int32_t s = offset; s < offset + count; ++s)
            if (!std::isfinite(pin.buffer[static_cast<size_t>(s)])) fail("a non-finite output sample");
    }
}

void FuzzHost::process(int64_t count) {
    while (count > 0) {
        // With blocks of 64, a count of 150 runs as 64, 64 and 22, each from offset 0.
        const auto n = static_cast<int32_t>(std::min<int64_t>(count, blockSize_));
        processRange(0, n, nullptr);
        count -= n;
    }
}

void FuzzHost::run(ByteReader& bytes, int64_t sampleBudget) {
    int32_t offset = 0;
    while (!bytes.empty() && sampleBudget > 0) {
        const uint8_t op = bytes.byte();
        switch (op % 4) {
            case 0:
            case 1:
                if (!inputs_.empty()) setRandomValue(pins_[inputs_[bytes.byte() % inputs_.size()]], bytes);
                break;
            case 2: {
                // Up to the end of the block; the next block starts at offset 0.
                const int32_t room = blockSize_ - offset;
                // Gives 1 to room samples, so a range never crosses the block's end: at offset 60
                // of 64, room is 4, and a count of 4 wraps offset to 0. The last range may pass
                // the budget, by less than one block.
                const int32_t count = 1 + static_cast<int32_t>(bytes.u16() % static_cast<uint32_t>(room));
                processRange(offset, count, &bytes);
                sampleBudget -= count;
                offset = (offset + count) % blockSize_;
                break;
            }
            default: {
                std::string data = bytes.text(300);
                const uint32_t id = guiMessageIds[bytes.byte() % 4];
                // A save names the file to write: keep it inside the fuzzer's own folder.
                if (id == guiMessageIds[0] && !data.empty()) data = confinedPath(data);
                plug_->dispatch(plug_, SE_EV_MESSAGE_FROM_GUI, static_cast<int32_t>(data.size()), id,
                                data.empty() ? nullptr : data.data(), 0.0f);
                break;
            }
        }
    }
}
