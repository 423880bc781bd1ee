// The test host's answers to the kit's opcodes and its call record.
#include "fake_host.h"

#include <algorithm>

// Drives one plug-in object the way a real host would and keeps a log of what the object asks for
// in return. The constructor hands makeModule a static callback with this object as its handle,
// then collects pin declarations by index until the object answers 0. From there tests write pin
// values, activate, and run blocks, and each call back from the object lands in answer(), which
// replies from the host's state and appends to the record. The sample clock moves only in
// process(), after the block, so calls made during a block carry the clock of its start.
FakeHost::FakeHost(SEMakeModuleFn makeModule, int32_t kind) {
    plug_ = makeModule(0, kind, &FakeHost::callback, this);
    if (plug_ == nullptr || plug_->dispatch == nullptr) return;
    for (int32_t index = 0;; ++index) {
        SEPinDeclaration declaration{};
        if (plug_->dispatch(plug_, SE_EV_DESCRIBE_PIN, index, 0, &declaration, 0.0f) == 0) break;
        declarations_.push_back(declaration);
    }
}

FakeHost::~FakeHost() {
    dispose();
}

// Clearing plug_ makes a second call do nothing, so a test may dispose early and the destructor
// still runs harmlessly. The GUI event is sent only to an object that has no audio dispatch.
void FakeHost::dispose() {
    if (plug_ == nullptr) return;
    if (plug_->dispatch != nullptr)
        plug_->dispatch(plug_, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
    else if (plug_->guiDispatch != nullptr)
        plug_->guiDispatch(plug_, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0);
    plug_ = nullptr;
}

void FakeHost::setRate(float rate) {
    plug_->dispatch(plug_, SE_EV_RATE_CHANGE, 0, 0, nullptr, rate);
}

void FakeHost::setBlockSize(int32_t size) {
    blockSize = size;
    plug_->dispatch(plug_, SE_EV_BLOCK_CHANGE, 0, size, nullptr, 0.0f);
}

void FakeHost::activate() {
    // The position table holds indexes into buffers_, so the two are cleared together. References
    // from buffer() end here, and new buffers take the block size of the moment.
    bufferOfPosition_.clear();
    buffers_.clear();
    plug_->dispatch(plug_, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
}

void FakeHost::setText(int32_t declaration, const std::string& text) {
    // The pin receives only a pointer to the characters. Appending to a deque leaves its existing
    // elements where they are, so pointers written for earlier texts stay valid.
    texts_.push_back(text);
    setValue(declaration, texts_.back().c_str());
}

void FakeHost::pinState(int32_t position, int32_t state) {
    plug_->dispatch(plug_, SE_EV_PIN_STATE, position, state, nullptr, 0.0f);
}

std::vector<float>& FakeHost::buffer(int32_t position) {
    if (position >= static_cast<int32_t>(bufferOfPosition_.size()))
        bufferOfPosition_.resize(static_cast<size_t>(position) + 1, -1);
    // Buffers are made on first request. If position 3 is asked for first, the table becomes {-1,
    // -1, -1, 0} and buffer 0 is created as silence.
    int32_t& slot = bufferOfPosition_[static_cast<size_t>(position)];
    if (slot < 0) {
        slot = static_cast<int32_t>(buffers_.size());
        buffers_.emplace_back(static_cast<size_t>(blockSize), 0.0f);
    }
    return buffers_[static_cast<size_t>(slot)];
}

void FakeHost::process(int32_t offset, int32_t count) {
    plug_->process(plug_, offset, count);
    clock += count;
}

void FakeHost::run(int64_t count) {
    while (count > 0) {
        // With a block size of 1024, a count of 2500 runs as 1024, 1024 and 452, each starting at
        // offset 0.
        const auto n = static_cast<int32_t>(count < blockSize ? count : blockSize);
        process(0, n);
        count -= n;
    }
}

std::string FakeHost::routine() const {
    const auto* name =
        reinterpret_cast<const char*>(plug_->dispatch(plug_, SE_EV_ROUTINE_QUERY, 0, 0, nullptr, 0.0f));
    return name != nullptr ? name : "";
}

std::vector<FakeHost::Call> FakeHost::callsOf(int32_t opcode) const {
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.opcode == opcode) found.push_back(call);
    return found;
}

intptr_t FakeHost::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                            float opt) {
    return static_cast<FakeHost*>(handle)->answer(opcode, index, value, pointer, opt);
}

intptr_t FakeHost::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    Call call{clock, opcode, index, value, reinterpret_cast<intptr_t>(pointer), opt, {}, {}};
    // For this opcode index is the payload's length in bytes. The bytes are copied because the
    // record outlives the call.
    if (opcode == SE_HOST_MESSAGE_TO_GUI && pointer != nullptr && index > 0) {
        const auto* bytes = static_cast<const uint8_t*>(pointer);
        call.data.assign(bytes, bytes + index);
    }
    intptr_t result = 0;
    switch (opcode) {
        case SE_HOST_CURRENT_TIME:
            result = static_cast<intptr_t>(clock);
            break;
        case SE_HOST_PIN_TOTAL:
            result = static_cast<intptr_t>(declarations_.size());
            break;
        case SE_HOST_BUFFER_ADDRESS:
            result = reinterpret_cast<intptr_t>(buffer(index).data());
            break;
        case SE_HOST_TIME_INFO:
            if (answerTimeInfo) {
                // The tempo is written at each query, so a test that changes it is heard at the
                // next one. With answerTimeInfo off the answer stays 0.
                std::memcpy(timeInfo_ + SE_TIME_INFO_TEMPO_OFFSET, &tempo, sizeof tempo);
                result = reinterpret_cast<intptr_t>(timeInfo_);
            }
            break;
        case SE_HOST_PIN_FILE_PATH:
            if (pointer != nullptr && value > 0) {
                auto* out = static_cast<char*>(pointer);
                // value is the buffer's size, with one byte kept for the NUL: a size of 8 takes at
                // most 7 characters of the path, and a longer path is cut.
                const size_t n = std::min(filePath.size(), static_cast<size_t>(value) - 1);
                std::memcpy(out, filePath.data(), n);
                out[n] = '\0';
            }
            break;
        default:
            break;
    }
    calls.push_back(std::move(call));
    // The routine's name is read after the call has been recorded, so the record names the new routine.
    if (opcode == SE_HOST_ROUTINE_REPLACED) calls.back().routine = routine();
    return result;
}
