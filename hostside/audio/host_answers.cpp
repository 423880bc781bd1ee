// The host's answer to each opcode an audio object calls (decoded by AudioOpcodes), and the trace line
// that records the call.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "host_instance.h"
#include "json.h"
#include "number_text.h"

namespace {

// Payloads longer than this are cut in the trace.
constexpr int32_t tracedPayloadBytes = 64;

// "open" for an id of four printable characters, else its hex value.
std::string fourCharacterText(uint32_t id) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto character = static_cast<char>((id >> shift) & 0xFF);
        if (character <= ' ' || character > '~') {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", id);
            return hex;
        }
        text += character;
    }
    return text;
}

std::string hexBytes(const unsigned char* bytes, int32_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

// The text of a payload that holds one: printable characters up to a NUL and nothing but NULs after it
// (file names, error numbers as decimal text).
std::optional<std::string_view> nulTerminatedText(const unsigned char* bytes, int32_t count) {
    const auto* end = static_cast<const unsigned char*>(std::memchr(bytes, 0, static_cast<size_t>(count)));
    if (end == nullptr || end == bytes) return std::nullopt;
    for (const unsigned char* at = bytes; at < end; ++at)
        if (*at < ' ' || *at == 0x7F) return std::nullopt;
    for (const unsigned char* at = end; at < bytes + count; ++at)
        if (*at != 0) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - bytes));
}

std::string pointerText(const void* pointer) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

}  // namespace

intptr_t HostInstance::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                float opt) {
    auto& host = *static_cast<HostInstance*>(handle);
    ++host.counts_.moduleCalls;
    const bool watched = host.inRoutine_ && host.beforeRoutine_ != nullptr && host.afterRoutine_ != nullptr;
    if (watched) host.afterRoutine_();
    const intptr_t result = host.answerOpcode(opcode, index, value, pointer, opt);
    if (watched) host.beforeRoutine_();
    return result;
}

void HostInstance::announceOutput(int32_t position, int32_t state, int64_t time) {
    outputs_.announce(position, state, time);
    trace_.line(Trace::Origin::module, clock_, "AnnounceOutput")
        .field("pin", position)
        .field("state", static_cast<int64_t>(state))
        .field("time", time);
}

int64_t HostInstance::currentTime() {
    trace_.line(Trace::Origin::module, clock_, "CurrentTime").result(clock_);
    return clock_;
}

float* HostInstance::bufferAddress(int32_t position) {
    float* address = buffer(position);
    Trace::Line line = trace_.line(Trace::Origin::module, clock_, "BufferAddress");
    line.field("pin", position);
    if (address == nullptr) line.result("null");
    return address;
}

const void* HostInstance::timeInfo() {
    Trace::Line line = trace_.line(Trace::Origin::module, clock_, "TimeInfo");
    if (!answerTimeInfo_) {
        line.result("null");
        return nullptr;
    }
    double tempo;
    std::memcpy(&tempo, timeInfo_ + SE_TIME_INFO_TEMPO_OFFSET, sizeof tempo);
    line.result("tempo=" + formatDouble(tempo));
    return timeInfo_;
}

void HostInstance::allowSuspend() {
    // While an input streams the module must go on being called.
    const bool streaming = anyInputStreaming();
    if (!streaming) suspendAllowed_ = true;
    Trace::Line line = trace_.line(Trace::Origin::module, clock_, "AllowSuspend");
    if (streaming) line.result("ignored (an input streams)");
}

int32_t HostInstance::pinTotal() {
    trace_.line(Trace::Origin::module, clock_, "PinTotal").result(pins_.declarationCount());
    return pins_.declarationCount();
}

void HostInstance::messageToGui(uint32_t id, int32_t byteCount, const void* data) {
    traceData(Trace::Origin::module, "MessageToGui", byteCount, id, data);
    if (guiMessageSink_) guiMessageSink_(id, byteCount, data);
}

void HostInstance::routineReplaced() {
    // The kit names the new routine before it calls, so RoutineQuery already answers it.
    if (trace_.enabled()) trace_.line(Trace::Origin::module, clock_, "RoutineReplaced").word(routineName());
}

void HostInstance::otherOpcode(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    if (!trace_.enabled()) return;
    trace_.line(Trace::Origin::module, clock_, "Opcode" + std::to_string(opcode))
        .field("index", index)
        .field("value", static_cast<int64_t>(value))
        .field("pointer", pointerText(pointer))
        .field("float", formatFloat(opt))
        .result(0);
}

void HostInstance::traceData(Trace::Origin origin, const char* name, int32_t byteCount, intptr_t id,
                             const void* data) {
    if (!trace_.enabled()) return;
    Trace::Line line = trace_.line(origin, clock_, name);
    line.field("id", fourCharacterText(static_cast<uint32_t>(id))).field("bytes", byteCount);
    if (byteCount <= 0) return;
    if (data == nullptr) {
        line.field("data", "null");
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    const int32_t shown = std::min(byteCount, tracedPayloadBytes);
    line.field("data", hexBytes(bytes, shown) + (shown < byteCount ? "..." : ""));
    if (byteCount == 4) {
        float number;
        std::memcpy(&number, bytes, sizeof number);
        line.field("float", formatFloat(number));
    }
    const std::optional<std::string_view> text = nulTerminatedText(bytes, byteCount);
    if (text) line.field("text", jsonString(*text));
}

void HostInstance::pinFilePath(int32_t position, intptr_t size, char* buffer) {
    // The pin's text, a relative name resolved against the --files folder. The user chose the file, so
    // opening it is the point: the name is resolved, not confined.
    const bool known = position >= 0 && position < static_cast<int32_t>(texts_.size()) &&
                       texts_[static_cast<size_t>(position)] != nullptr;
    const std::string name = known ? *texts_[static_cast<size_t>(position)] : std::string();
    std::string path = name;
    if (confineFiles_ && !name.empty()) {
        std::string flat = name;
        for (char& c : flat)
            if (c == '/') c = '_';
        if (flat == "." || flat == "..") flat = "_" + flat;
        path = (filesFolder_.empty() ? std::string(".") : filesFolder_) + "/" + flat;
    } else if (!filesFolder_.empty() && !name.empty() && name.front() != '/') {
        path = filesFolder_ + (filesFolder_.back() == '/' ? "" : "/") + name;
    }
    // A path cut to the buffer would name another file: one that does not fit is answered empty.
    const bool fits = size > 0 && path.size() < static_cast<size_t>(size);
    if (buffer != nullptr && size > 0) {
        const size_t copied = fits ? path.size() : 0;
        std::memcpy(buffer, path.data(), copied);
        buffer[copied] = '\0';
    }
    Trace::Line line = trace_.line(Trace::Origin::module, clock_, "PinFilePath");
    line.field("pin", position)
        .field("size", static_cast<int64_t>(size))
        .result(jsonString(fits ? path : ""));
    if (!fits && !path.empty()) line.word("(" + std::to_string(path.size()) + " bytes do not fit)");
}
