// The system's file calls with one step made to fail with a chosen error, for tests of save failures.
#pragma once

#include "files.h"

class FailingFiles final : public platform::Files {
public:
    enum class Step { none, create, write, flush, close, commit, length };
    // `times` calls of the step fail (every one when negative). With `inPlace`, every replacement is
    // refused with access denied, as a folder that takes no new file refuses it, so saves are written in
    // place.
    FailingFiles(Step step, platform::FileError error, bool inPlace = false, int times = -1)
        : step_(step), error_(error), inPlace_(inPlace), times_(times) {}

    platform::FileHandle openForReading(const char* path) override { return real().openForReading(path); }
    // Step::create fails every create: the replacement's temporary file and the plain create alike.
    platform::FileHandle createForWriting(const char* path) override {
        if (fails(Step::create)) return platform::FileHandle{};
        return real().createForWriting(path);
    }
    platform::FileHandle openInPlace(const char* path, bool alsoRead) override {
        if (fails(Step::create)) return platform::FileHandle{};
        return real().openInPlace(path, alsoRead);
    }
    platform::FileHandle createReplacement(const char* path, platform::Replacement& replacement) override {
        if (inPlace_) {
            refused_ = true;
            return platform::FileHandle{};
        }
        if (fails(Step::create)) return platform::FileHandle{};
        return real().createReplacement(path, replacement);
    }
    bool read(platform::FileHandle file, void* buffer, uint32_t size, uint32_t& done) override {
        return real().read(file, buffer, size, done);
    }
    bool write(platform::FileHandle file, const void* data, uint32_t size, uint32_t& done) override {
        if (!fails(Step::write)) return real().write(file, data, size, done);
        real().write(file, data, size / 2, done);  // a disk that fills up half way
        return false;
    }
    bool seek(platform::FileHandle file, uint64_t offset) override { return real().seek(file, offset); }
    bool setLength(platform::FileHandle file, uint64_t bytes) override {
        return !fails(Step::length) && real().setLength(file, bytes);
    }
    bool flush(platform::FileHandle file) override { return !fails(Step::flush) && real().flush(file); }
    bool size(platform::FileHandle file, uint64_t& bytes) override { return real().size(file, bytes); }
    bool close(platform::FileHandle file) override {
        const bool closed = real().close(file);
        return !fails(Step::close) && closed;
    }
    bool commitReplacement(const platform::Replacement& replacement) override {
        return !fails(Step::commit) && real().commitReplacement(replacement);
    }
    bool discardReplacement(const platform::Replacement& replacement) override {
        return real().discardReplacement(replacement);
    }
    platform::FileError lastError() override {
        if (refused_) {
            refused_ = false;
            return {platform::FileError::Kind::accessDenied, 13};
        }
        return injected_ ? error_ : real().lastError();
    }

private:
    static platform::Files& real() { return platform::systemFiles(); }
    // Whether this call of `step` is made to fail; the error it leaves is the chosen one from then on.
    bool fails(Step step) {
        if (step != step_ || times_ == 0) return false;
        if (times_ > 0) --times_;
        injected_ = true;
        return true;
    }
    Step step_;
    platform::FileError error_;
    bool inPlace_;
    int times_;
    bool injected_ = false;
    bool refused_ = false;
};
