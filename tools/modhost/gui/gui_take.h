// A take: what the instance plays for its current settings, made on request (a key in the window, the
// `take` event): the gate on for the hold, off for the release, written to a WAV of its own at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gui_host.h"
#include "gui_options.h"
#include "host_instance.h"

class TakeMaker {
public:
    // The gate is the audio input named "Gate" when the module has one; without it a take is a plain
    // render of the hold and release lengths.
    TakeMaker(const GuiOptions& options, const PinTable& pins);

    // Renders a take into `path` (empty: the --take file), complete before it replaces the file; the
    // GUI object gets the audio object's messages after every block. Returns the file written. Raises
    // RunError when the file cannot be written.
    std::string make(GuiHost& gui, HostInstance& audio, const std::string& path,
                     const std::function<void()>& afterBlock) const;
    int64_t samples() const { return hold_ + release_; }

private:
    const PinInfo* gate_ = nullptr;
    PinValue on_;
    PinValue off_;
    int64_t hold_ = 0;
    int64_t release_ = 0;
    int32_t rate_ = 44100;
    int32_t blockSize_ = 1024;
    std::string defaultPath_;
};
