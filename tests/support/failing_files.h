// The system's file calls with one step made to fail with a chosen error, for tests of save failures.
#pragma once

#include "files.h"

// Hands each call to the system's files except at the chosen step, which reports failure and from
// then on makes lastError give the chosen error. Code under test takes it as any other
// platform::Files, and the rest of its work happens on the real disk.
class FailingFiles final : public platform::Files {
public:
    enum class Step { create, write, flush, close, commit };
    FailingFiles(Step step, platform::FileError error) : step_(step), error_(error) {}

    platform::FileHandle openForReading(const char* path) override { return real().openForReading(path); }
    // Step::create fails every create: the replacement's temporary file and the plain create alike.
    platform::FileHandle createForWriting(const char* path) override {
        // The comma runs inject for its effect on lastError, then returns a default handle as the
        // failed result.
        if (step_ == Step::create) return inject(), platform::FileHandle{};
        return real().createForWriting(path);
    }
    platform::FileHandle createReplacement(const char* path, platform::Replacement& replacement) override {
        if (step_ == Step::create) return inject(), platform::FileHandle{};
        return real().createReplacement(path, replacement);
    }
    bool read(platform::FileHandle file, void* buffer, uint32_t size, uint32_t& done) override {
        return real().read(file, buffer, size, done);
    }
    bool write(platform::FileHandle file, const void* data, uint32_t size, uint32_t& done) override {
        if (step_ != Step::write) return real().write(file, data, size, done);
        // Half the data really lands in the file and `done` says so: 50 for a write of 100. The
        // real result is dropped, as the step fails either way.
        real().write(file, data, size / 2, done);  // a disk that fills up half way
        return inject();
    }
    bool flush(platform::FileHandle file) override {
        return step_ == Step::flush ? inject() : real().flush(file);
    }
    bool size(platform::FileHandle file, uint64_t& bytes) override { return real().size(file, bytes); }
    bool close(platform::FileHandle file) override {
        // The real close comes first even when a failure is to be reported, so the test leaks no
        // handle.
        const bool closed = real().close(file);
        return step_ == Step::close ? inject() : closed;
    }
    bool commitReplacement(const platform::Replacement& replacement) override {
        // A failing commit never reaches the system, so the replacement is not put in place, while
        // discardReplacement below stays real.
        return step_ == Step::commit ? inject() : real().commitReplacement(replacement);
    }
    bool discardReplacement(const platform::Replacement& replacement) override {
        return real().discardReplacement(replacement);
    }
    // Once a failure was injected its error stays, whatever real calls follow during cleanup.
    platform::FileError lastError() override { return injected_ ? error_ : real().lastError(); }

private:
    static platform::Files& real() { return platform::systemFiles(); }
    bool inject() {
        injected_ = true;
        return false;
    }
    Step step_;
    platform::FileError error_;
    bool injected_ = false;
};
