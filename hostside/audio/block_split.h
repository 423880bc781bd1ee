// Block splitting: a block run in pieces cut at every timed change inside it, so that the module sees
// each change on exactly its sample, and each piece processed or, while the module is suspended, held.
#pragma once

#include <cstdint>

#include "host_instance.h"

// Runs the `frames` samples from the host's clock. `changes` are the timed changes still to come, in
// sample order: pending() whether there is one, nextSample() its sample (never before the clock),
// applyNext() sends it to the module and moves on.
template <class Changes>
void runSplitAtChanges(HostInstance& host, int32_t frames, Changes& changes) {
    const int64_t blockStart = host.clock();
    for (int32_t offset = 0; offset < frames;) {
        while (changes.pending() && changes.nextSample() == host.clock()) changes.applyNext();
        int32_t end = frames;
        if (changes.pending() && changes.nextSample() < blockStart + frames)
            end = static_cast<int32_t>(changes.nextSample() - blockStart);
        host.run(offset, end - offset);
        offset = end;
    }
}
