// How much stack one call takes: the call runs on a stack of its own, filled with a pattern beforehand,
// and the depth is where the pattern ends. A host's audio thread may have a small stack (512 KiB is
// usual for threads other than the main one), so a routine with a large buffer on its stack crashes
// there while it runs fine on the main thread of a test.
#pragma once

#include <cstddef>
#include <memory>

class PaintedStack {
public:
    explicit PaintedStack(size_t bytes);
    ~PaintedStack();
    PaintedStack(const PaintedStack&) = delete;
    PaintedStack& operator=(const PaintedStack&) = delete;

    // Runs call(argument) on the painted stack; returns the bytes of it the call used (0 where this build
    // cannot switch stacks, after running the call on the usual one).
    size_t run(void (*call)(void*), void* argument);

    struct State;  // the stack, the contexts and the call (stack_depth.cpp)

private:
    std::unique_ptr<State> state_;
};
