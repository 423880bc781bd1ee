// Trace line building and buffered output.
#include "trace.h"

namespace {

// Collects trace lines in one pending string and writes them out in bulk. A Line appends its start
// on construction, its fields through chained calls and the newline on destruction; with a null
// trace each step does nothing. flush hands the text to the attached file, and flushIfLarge does
// so only from 65536 bytes on.
constexpr size_t flushThreshold = 1 << 16;

}  // namespace

Trace::Line::Line(Trace* trace, Origin origin, int64_t clock, std::string_view name) : trace_(trace) {
    if (trace_ == nullptr) return;
    std::string& out = trace_->pending_;
    if (origin == Origin::host) out += "> ";
    if (origin == Origin::finding) out += "! ";
    out += std::to_string(clock);
    out += ' ';
    out += name;
}

Trace::Line::~Line() {
    if (trace_ != nullptr) trace_->pending_ += '\n';
}

Trace::Line& Trace::Line::word(std::string_view text) {
    if (trace_ != nullptr) {
        trace_->pending_ += ' ';
        trace_->pending_ += text;
    }
    return *this;
}

Trace::Line& Trace::Line::field(std::string_view key, int64_t value) {
    // Leaves before to_string, so a trace that is off costs no formatting.
    if (trace_ == nullptr) return *this;
    return field(key, std::string_view(std::to_string(value)));
}

Trace::Line& Trace::Line::field(std::string_view key, std::string_view text) {
    if (trace_ != nullptr) {
        std::string& out = trace_->pending_;
        out += ' ';
        out += key;
        out += '=';
        out += text;
    }
    return *this;
}

Trace::Line& Trace::Line::result(std::string_view text) {
    if (trace_ != nullptr) {
        trace_->pending_ += " -> ";
        trace_->pending_ += text;
    }
    return *this;
}

Trace::Line& Trace::Line::result(int64_t value) {
    if (trace_ == nullptr) return *this;
    return result(std::string_view(std::to_string(value)));
}

void Trace::flush() {
    // Without a file the text is kept, so lines made before attach are written by a later flush.
    if (file_ == nullptr || pending_.empty()) return;
    file_->write(pending_.data(), pending_.size());
    pending_.clear();
}

void Trace::flushIfLarge() {
    if (pending_.size() >= flushThreshold) flush();
}
