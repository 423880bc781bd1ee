// The trace: one text line per call a module makes, per call the host makes into it, and per finding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output_file.h"

// Lines are kept in memory and written out between process calls (flush), never inside a callback.
//   CLOCK NAME args...     a call the module made to the host
//   > CLOCK NAME args...   a call the host made into the module
//   ! CLOCK NAME args...   something the host found (unwritten samples, suspension)
class Trace {
public:
    enum class Origin { module, host, finding };

    bool enabled() const { return enabled_; }
    void enable() { enabled_ = true; }
    // Where flushed lines go; until a file is attached they stay in memory.
    void attach(OutputFile* file) { file_ = file; }

    // Builds one line: trace.line(Origin::module, clock, "AnnounceOutput").field("pin", 8)...
    class Line {
    public:
        Line(Trace* trace, Origin origin, int64_t clock, std::string_view name);
        ~Line();
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;
        Line& word(std::string_view text);
        Line& field(std::string_view key, int64_t value);
        Line& field(std::string_view key, std::string_view text);
        Line& result(std::string_view text);
        Line& result(int64_t value);

    private:
        Trace* trace_;  // null when the trace is off: every append is skipped
    };
    Line line(Origin origin, int64_t clock, std::string_view name) {
        return Line(enabled_ ? this : nullptr, origin, clock, name);
    }

    // Writes the pending lines to the attached file, if any; raises RunError naming the file when it
    // cannot.
    void flush();
    // Flushes when the pending text has grown large; call between process calls.
    void flushIfLarge();

private:
    bool enabled_ = false;
    OutputFile* file_ = nullptr;
    std::string pending_;
};
