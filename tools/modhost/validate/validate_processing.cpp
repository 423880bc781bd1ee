// validate's processing check: one instance at one rate and block size through four input phases under
// random pin events at random sample offsets.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#if !defined(_WIN32)
#include <time.h>
#endif

#include "alloc_counter.h"
#include "host_instance.h"
#include "lock_counter.h"
#include "number_text.h"
#include "seeded_random.h"
#include "stack_depth.h"
#include "system_call_counter.h"
#include "validate_checks.h"

namespace {

// Plays one module instance through silent, constant, noise and streaming inputs and returns the
// first broken rule as text, or an empty string. ProcessingRun sets up the host, then run() goes
// through the phases block by block; block() splits each block where random events land, and
// segment() processes one piece and judges it. Instance, clock, random generator and suspension
// state carry over from phase to phase, so a finding depends on what came before. The draws come
// from one generator in a fixed order, so an added or removed draw changes what a seed tests from
// there on.
enum class Phase { silence, constant, noise, streaming };
constexpr Phase phases[] = {Phase::silence, Phase::constant, Phase::noise, Phase::streaming};

const char* phaseName(Phase phase) {
    switch (phase) {
        case Phase::silence:
            return "silent inputs";
        case Phase::constant:
            return "constant inputs";
        case Phase::noise:
            return "noise inputs";
        default:
            return "streaming inputs";
    }
}

// Counting runs while the module's code does: HostInstance pauses it while modhost answers a callback.
CallCounter* const counters[] = {&alloccount::counter(), &lockcount::counter(),
                                 &systemcallcount::systemCalls(), &systemcallcount::waits()};
// What each counter's calls are called in a finding, and whether the finding names them.
const struct {
    // Entries stand in the order of counters, since segment() uses one index for both arrays; a
    // new counter needs its entry at the same place.
    const char* what;
    bool named;
} counted[] = {
    {"allocator calls", false}, {"lock calls", false}, {"system calls", true}, {"sleep or wait calls", true}};

// The largest stack one call of the routine may take; measured on the first calls of every phase.
constexpr size_t stackLimit = 256 * 1024;
constexpr int measuredCallsPerPhase = 4;

// The processor time this thread has used: a busy routine is seen whatever else the machine runs.
// Windows keeps it in scheduler ticks (15.6 ms), far too coarse for calls of microseconds: there the
// speed is not judged.
double threadSeconds() {
#if defined(_WIN32)
    return 0.0;
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

// Slower than real time is a fault once this much audio has been processed (a first call may fill caches).
constexpr double judgedAudioSeconds = 0.05;

// The processor time of the module's own code: the routine watch pauses it while modhost answers.
double routineStarted = 0.0;
double routineSeconds = 0.0;

void beforeRoutine() {
    routineStarted = threadSeconds();
    for (CallCounter* counter : counters) counter->begin();
}
void afterRoutine() {
    for (CallCounter* counter : counters) counter->end();
    routineSeconds += threadSeconds() - routineStarted;
}

class ProcessingRun {
public:
    ProcessingRun(const Library& library, float rate, int32_t blockSize, uint64_t seed)
        : host_(library, trace_), rate_(rate), blockSize_(blockSize), random_(seed), stack_(4 * 1024 * 1024) {
        host_.setFilesFolder(".");
        host_.confineFiles(true);
        for (const PinInfo& pin : host_.pins().pins()) {
            if (!pin.inAudioArray() || !pin.isInput()) continue;
            inputs_.push_back(&pin);
            const ParsedPinValue start = defaultPinValue(pin);
            if (start.value) host_.setValue(pin, *start.value);
        }
        host_.setRate(rate);
        host_.setBlockSize(blockSize);
        host_.activate();
        host_.setRoutineWatch(&beforeRoutine, &afterRoutine);
        host_.watchGuards(true);
        for (const PinInfo* pin : inputs_) host_.sendPinState(*pin, SE_STATE_ONE_OFF);
    }

    // Runs every phase; the first fault found, or empty.
    std::string run(int64_t samplesPerPhase) {
        for (Phase phase : phases) {
            startPhase(phase);
            const int64_t end = host_.clock() + samplesPerPhase;
            // Blocks are not cut short at the end of a phase: with 64-sample blocks and 4000
            // samples, the phase takes 63 blocks, or 4032 samples.
            while (host_.clock() < end) {
                if (std::string problem = block(phase); !problem.empty())
                    return std::string(phaseName(phase)) + ": " + problem + recentEventsText();
            }
        }
        return {};
    }

    // On a fresh instance, without events: every input at its default, the audio inputs at 1 for a while
    // and then at 0. A tail that decays into denormals shows here, where no input ever was tiny: with
    // random values a module may well pass a tiny input on, at once or from its history (a delay line,
    // a recording), so denormal outputs are judged here only.
    std::string quiet(int64_t samples) {
        checkDenormals_ = true;
        for (const float level : {1.0f, 0.0f}) {
            for (const PinInfo* pin : inputs_) {
                if (!pin->isAudio()) continue;
                PinValue value;
                value.kind = SE_KIND_AUDIO;
                value.number = level;
                host_.setValue(*pin, value);
                host_.sendPinState(*pin, SE_STATE_ONE_OFF);
            }
            phase_ = Phase::constant;
            measuredCalls_ = 0;
            const int64_t end = host_.clock() + (level != 0.0f ? samples / 2 : samples);
            while (host_.clock() < end)
                if (std::string problem = segment(0, blockSize_); !problem.empty())
                    return std::string(level != 0.0f ? "quiet inputs at 1: " : "quiet inputs at 0: ") + problem;
        }
        return {};
    }

private:
    void startPhase(Phase phase) {
        for (const PinInfo* pin : inputs_) {
            if (!pin->isAudio()) continue;
            const bool streams = phase == Phase::noise || phase == Phase::streaming;
            PinValue value;
            value.kind = SE_KIND_AUDIO;
            value.number = phase == Phase::constant ? randomPinValue(*pin, random_).number : 0.0f;
            host_.setValue(*pin, value);
            host_.sendPinState(*pin, streams ? SE_STATE_STREAMING : SE_STATE_ONE_OFF);
        }
        phase_ = phase;
        measuredCalls_ = 0;
    }

    void fillStreams(int32_t offset, int32_t count) {
        for (const PinInfo* pin : inputs_) {
            if (!pin->isAudio() || (phase_ != Phase::noise && phase_ != Phase::streaming)) continue;
            float* buffer = host_.buffer(pin->position);
            for (int32_t i = offset; i < offset + count; ++i) {
                // Time comes from the host's clock and not from the place in the buffer, so the
                // sine runs on without a jump across segments and blocks. It swings between -9.5
                // and 10.5 and repeats about every 628 samples.
                const double t = static_cast<double>(host_.clock() + (i - offset));
                buffer[i] = phase_ == Phase::noise ? drawUniform(random_, -1.0f, 1.0f)
                                                   : static_cast<float>(std::sin(t * 0.01) * 10.0 + 0.5);
            }
        }
    }

    // A random pin event: a new value for an input that is not streaming, with its pin-state event.
    void randomEvent() {
        // Without this test, size() - 1 would wrap round to a huge index for a module without
        // inputs.
        if (inputs_.empty()) return;
        const PinInfo& pin = *inputs_[drawInteger<size_t>(random_, 0, inputs_.size() - 1)];
        const bool streams = pin.isAudio() && (phase_ == Phase::noise || phase_ == Phase::streaming);
        // A streaming input gets its samples from fillStreams(), so the event is dropped; fewer
        // events may therefore happen than block() planned.
        if (streams) return;
        const PinValue value = randomPinValue(pin, random_);
        host_.setValue(pin, value);
        host_.sendPinState(pin, SE_STATE_ONE_OFF);
        // The last events name the likely cause of a failure.
        std::string shown = formatPinValue(value);
        if (shown.size() > 60) shown = shown.substr(0, 60) + "...";
        recentEvents_.push_back(pin.name + "=" + shown + " at " + std::to_string(host_.clock()));
        // Keeps the last four events, oldest first.
        if (recentEvents_.size() > 4) recentEvents_.erase(recentEvents_.begin());
    }

    std::string recentEventsText() const {
        std::string text;
        for (const std::string& event : recentEvents_) text += (text.empty() ? "" : ", ") + event;
        return text.empty() ? std::string() : " (last events: " + text + ")";
    }

    std::string block(Phase phase) {
        (void)phase;
        // Events land on random samples of the block: the block is split there.
        std::vector<int32_t> cuts;
        // One block in four, on average, gets events, and then one to three of them.
        const int events = drawInteger<int>(random_, 0, 3) == 0 ? drawInteger<int>(random_, 1, 3) : 0;
        for (int i = 0; i < events; ++i) cuts.push_back(drawInteger<int32_t>(random_, 0, blockSize_ - 1));
        // The loop below walks the cuts in rising order and would pass over one that lay behind
        // the current offset.
        std::sort(cuts.begin(), cuts.end());
        size_t next = 0;
        for (int32_t offset = 0; offset < blockSize_;) {
            // Cuts at the same sample all fire before the segment that starts there. With a block
            // of 64 and cuts at 10, 10 and 40, the segments are 0 to 9, 10 to 39 and 40 to 63,
            // with two events before the second and one before the third. As cuts end at
            // blockSize_ - 1, no segment is empty.
            for (; next < cuts.size() && cuts[next] == offset; ++next) randomEvent();
            const int32_t end = next < cuts.size() ? cuts[next] : blockSize_;
            if (std::string problem = segment(offset, end - offset); !problem.empty()) return problem;
            offset = end;
        }
        return {};
    }

    // A suspension starts: every other one is honoured; in the others, the first among them, the module
    // is called on as a host may do, and its outputs must keep the values they had when it allowed the
    // suspension. Alternating, so that every check that sees a suspension also tests one.
    void startSuspension() {
        suspendedAt_ = host_.clock();
        // The count before the increment decides: suspensions 0, 2, 4 are called on, 1, 3, 5 are
        // honoured.
        calledWhileSuspended_ = suspensions_++ % 2 == 0;
        valuesAtSuspension_.clear();
        // Stored in the order of audioOutputs(), which movedWhileSuspended() relies on when it
        // pairs values with outputs.
        for (int32_t position : host_.audioOutputs())
            valuesAtSuspension_.push_back(host_.lastOutputValue(position));
    }

    std::string movedWhileSuspended(int32_t offset, int32_t count, int64_t start) {
        for (size_t o = 0; o < host_.audioOutputs().size(); ++o) {
            const float* buffer = host_.buffer(host_.audioOutputs()[o]);
            const float held = valuesAtSuspension_[o];
            // The comparison is exact, with no tolerance. NaN never equals itself, so an output
            // that held NaN and still does is excepted by hand.
            for (int32_t i = offset; i < offset + count; ++i)
                if (buffer[i] != held && !(std::isnan(buffer[i]) && std::isnan(held)))
                    return "AllowSuspend at sample " + std::to_string(suspendedAt_) + " while output " +
                           std::to_string(host_.audioOutputs()[o]) + " still moved: " + formatFloat(held) +
                           " then " + formatFloat(buffer[i]) + " at sample " +
                           std::to_string(start + (i - offset));
        }
        return {};
    }

    std::string segment(int32_t offset, int32_t count) {
        const bool suspended = host_.suspended();
        if (suspended && !wasSuspended_) startSuspension();
        wasSuspended_ = suspended;
        if (suspended && !calledWhileSuspended_) {
            host_.hold(offset, count);
            return {};
        }
        fillStreams(offset, count);
        const int64_t unwrittenBefore = host_.unwrittenSamples();
        const int64_t changesBefore = host_.constantChanges();
        const int64_t start = host_.clock();
        for (CallCounter* counter : counters) counter->reset();
        size_t stackUsed = 0;
        if (measuredCalls_ < measuredCallsPerPhase) {
            ++measuredCalls_;
            struct Call {
                HostInstance& host;
                int32_t offset;
                int32_t count;
            } call{host_, offset, count};
            stackUsed = stack_.run([](void* c) {
                auto& call = *static_cast<Call*>(c);
                call.host.process(call.offset, call.count);
            }, &call);
        } else {
            host_.process(offset, count);
        }
        audioSeconds_ += static_cast<double>(count) / static_cast<double>(rate_);
        // Every counter that saw calls: one call may make others (a first sleep may allocate).
        std::string findings;
        for (size_t c = 0; c < std::size(counters); ++c)
            if (const uint64_t calls = counters[c]->end(); calls > 0)
                findings += (findings.empty() ? "" : "; ") + std::to_string(calls) + " " + counted[c].what +
                            " inside the process routine (" + host_.routineName() + ")" +
                            (counted[c].named ? ": " + counters[c]->names() : "");
        if (!findings.empty()) return findings;
        if (!host_.guardDamage().empty())
            return "the process routine (" + host_.routineName() + ") " + host_.guardDamage() + " in [" +
                   std::to_string(start) + ", " + std::to_string(start + count) + ")";
        if (stackUsed > stackLimit)
            return "the process routine (" + host_.routineName() + ") used " + std::to_string(stackUsed / 1024) +
                   " KiB of stack in one call (more than " + std::to_string(stackLimit / 1024) +
                   " KiB: an audio thread's stack may be no larger)";
        if (audioSeconds_ >= judgedAudioSeconds && routineSeconds > audioSeconds_)
            return "too slow: the process routine (" + host_.routineName() + ") took " +
                   formatFloat(static_cast<float>(routineSeconds * 1000.0)) + " ms of processor time for " +
                   formatFloat(static_cast<float>(audioSeconds_ * 1000.0)) + " ms of audio at blocks of " +
                   std::to_string(blockSize_) + " (slower than real time)";
        if (const int64_t unwritten = host_.unwrittenSamples() - unwrittenBefore; unwritten > 0)
            return std::to_string(unwritten) + " output samples left unwritten in [" + std::to_string(start) +
                   ", " + std::to_string(start + count) + ") without being announced constant";
        if (suspended)
            if (std::string moved = movedWhileSuspended(offset, count, start); !moved.empty()) return moved;
        if (host_.constantChanges() > changesBefore) {
            const OutputWatch::Change& change = host_.firstConstantChange();
            return "output " + std::to_string(change.position) + " changed from " +
                   formatFloat(change.before) + " to " + formatFloat(change.after) + " at sample " +
                   std::to_string(change.time) + " while announced constant";
        }
        for (int32_t position : host_.audioOutputs()) {
            const float* buffer = host_.buffer(position);
            for (int32_t i = offset; i < offset + count; ++i) {
                uint32_t bits = 0;
                std::memcpy(&bits, &buffer[i], sizeof bits);
                if (bits == HostInstance::guardBits)
                    return "output " + std::to_string(position) + " carries at sample " +
                           std::to_string(start + (i - offset)) +
                           " the value that lies past the input buffers: the process routine (" +
                           host_.routineName() + ") read past an input buffer";
                if (buffer[i] != 0.0f && std::fabs(buffer[i]) < FLT_MIN && checkDenormals_)
                    return "output " + std::to_string(position) + " is denormal (" + formatFloat(buffer[i]) +
                           ") at sample " + std::to_string(start + (i - offset)) +
                           ": denormal samples slow down every module that reads them";
                if (!std::isfinite(buffer[i]))
                    return "output " + std::to_string(position) + " is " +
                           (std::isnan(buffer[i]) ? "NaN" : "infinite") + " at sample " +
                           std::to_string(start + (i - offset)) + " from finite input";
            }
        }
        if (host_.suspended())
            for (int32_t position : host_.audioOutputs()) {
                const int32_t state = host_.announcedState(position);
                if (state != SE_STATE_ONE_OFF && state != SE_STATE_STATIC)
                    return "AllowSuspend while output " + std::to_string(position) +
                           (state == OutputWatch::notAnnounced ? " was never announced"
                                                               : " was announced streaming");
            }
        return {};
    }

    Trace trace_;
    HostInstance host_;
    float rate_;
    int32_t blockSize_;
    std::mt19937_64 random_;
    PaintedStack stack_;
    bool checkDenormals_ = false;  // in a quiet run only
    int measuredCalls_ = 0;
    double audioSeconds_ = 0.0;  // the audio the calls so far processed (routineSeconds: their time)
    std::vector<const PinInfo*> inputs_;
    Phase phase_ = Phase::silence;
    std::vector<std::string> recentEvents_;
    bool wasSuspended_ = false;
    bool calledWhileSuspended_ = false;
    int64_t suspensions_ = 0;
    int64_t suspendedAt_ = 0;
    std::vector<float> valuesAtSuspension_;
};

}  // namespace

std::string checkProcessing(const std::string& library, float rate, int32_t blockSize, uint64_t seed) {
    Library lib(library);
    // Enough blocks at every size for events, suspensions and their ends to meet.
    const int64_t samplesPerPhase = std::max<int64_t>(4 * static_cast<int64_t>(blockSize), 4000);
    if (std::string problem = ProcessingRun(lib, rate, blockSize, seed).run(samplesPerPhase); !problem.empty())
        return problem;
    return ProcessingRun(lib, rate, blockSize, seed).quiet(samplesPerPhase);
}
