// The painted stack through getcontext, makecontext and swapcontext, announced to AddressSanitizer as a
// fiber where it runs; Windows builds run the call on the usual stack and measure nothing.
#include "stack_depth.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if !defined(_WIN32)
#include <ucontext.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define SE_ANNOUNCE_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SE_ANNOUNCE_FIBERS 1
#endif
#endif

#if defined(SE_ANNOUNCE_FIBERS)
// Declared here: GCC installs the sanitizer runtime without its headers.
extern "C" void __sanitizer_start_switch_fiber(void** fakeStackSave, const void* bottom, size_t size);
extern "C" void __sanitizer_finish_switch_fiber(void* fakeStackSave, const void** bottomOld, size_t* sizeOld);
#endif

namespace {

constexpr uint64_t paint = 0x5EA5EA5EA5EA5EA5ull;

}  // namespace

struct PaintedStack::State {
    std::vector<uint64_t> words;
#if !defined(_WIN32)
    ucontext_t caller{};
    ucontext_t callee{};
#endif
    void (*call)(void*) = nullptr;
    void* argument = nullptr;
    const void* callerBottom = nullptr;
    size_t callerSize = 0;
};

namespace {

#if !defined(_WIN32)
PaintedStack::State* running = nullptr;

void onPaintedStack() {
    PaintedStack::State& state = *running;
#if defined(SE_ANNOUNCE_FIBERS)
    __sanitizer_finish_switch_fiber(nullptr, &state.callerBottom, &state.callerSize);
#endif
    state.call(state.argument);
#if defined(SE_ANNOUNCE_FIBERS)
    // This fiber ends here: back to the caller's stack through uc_link.
    __sanitizer_start_switch_fiber(nullptr, state.callerBottom, state.callerSize);
#endif
}
#endif

}  // namespace

PaintedStack::PaintedStack(size_t bytes) : state_(std::make_unique<State>()) {
    state_->words.assign(bytes / sizeof(uint64_t), paint);
}

PaintedStack::~PaintedStack() = default;

size_t PaintedStack::run(void (*call)(void*), void* argument) {
#if defined(_WIN32)
    call(argument);
    return 0;
#else
    State& state = *state_;
    state.call = call;
    state.argument = argument;
    getcontext(&state.callee);
    state.callee.uc_stack.ss_sp = state.words.data();
    state.callee.uc_stack.ss_size = state.words.size() * sizeof(uint64_t);
    state.callee.uc_link = &state.caller;
    makecontext(&state.callee, onPaintedStack, 0);
    running = &state;
#if defined(SE_ANNOUNCE_FIBERS)
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, state.words.data(), state.words.size() * sizeof(uint64_t));
#endif
    swapcontext(&state.caller, &state.callee);
#if defined(SE_ANNOUNCE_FIBERS)
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
    running = nullptr;
    // The stack grows down: the first word from the bottom that lost its paint is the deepest reached.
    size_t untouched = 0;
    while (untouched < state.words.size() && state.words[untouched] == paint) ++untouched;
    const size_t used = (state.words.size() - untouched) * sizeof(uint64_t);
    // Painted again for the next call.
    std::fill(state.words.begin() + static_cast<std::ptrdiff_t>(untouched), state.words.end(), paint);
    return used;
#endif
}
