// RecorderModule's pin table, activation, pin reactions, play range and routine choice.
#include "recorder_module.h"

#include <algorithm>
#include <new>

#include "se_pin_row.h"
#include "speed_table.h"
#include "whole_numbers.h"

namespace {

// Published pin indexes: saved patches refer to them, so rows are never reordered.
constexpr SEPinRow pinRows[RecorderModule::pinTotal] = {
    {"X In", SE_DIR_IN, SE_KIND_AUDIO, "0", nullptr, 0},
    {"Y In", SE_DIR_IN, SE_KIND_AUDIO, "0", nullptr, 0},
    {"Record", SE_DIR_IN, SE_KIND_BOOL, nullptr, nullptr, 0x8400},
    {"Play", SE_DIR_IN, SE_KIND_BOOL, nullptr, nullptr, 0x8400},
    {"Speed", SE_DIR_IN, SE_KIND_FLOAT, "5", nullptr, 0x8400},
    {"Start Rec on Move", SE_DIR_IN, SE_KIND_BOOL, "10", nullptr, 0x8400},
    {"Beats to Stop", SE_DIR_IN, SE_KIND_LIST, "1", "1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8", 0x8400},
    {"Start Adj", SE_DIR_IN, SE_KIND_FLOAT, "0", nullptr, 0x8400},
    {"End Adj", SE_DIR_IN, SE_KIND_FLOAT, "10", nullptr, 0x8400},
    {"Loop", SE_DIR_IN, SE_KIND_BOOL, nullptr, nullptr, 0x8400},
    {"Save", SE_DIR_IN, SE_KIND_BOOL, nullptr, nullptr, 0x8400},
    {"File Open Dlg", SE_DIR_IN, SE_KIND_BOOL, nullptr, nullptr, 0x400},
    {"File Name", SE_DIR_IN, SE_KIND_TEXT, "WarpPattern001.qvw", "qvw", 0x8410},
    {"X Out", SE_DIR_OUT, SE_KIND_AUDIO, "0", nullptr, 0},
    {"Y Out", SE_DIR_OUT, SE_KIND_AUDIO, "0", nullptr, 0},
    {"Rec Indicator", SE_DIR_OUT, SE_KIND_AUDIO, "0", nullptr, 0},
};

// Single-precision constants of the pin reactions and the activation, used at that precision.
constexpr double speedScale = static_cast<double>(0.1f);
// The float nearest 0.05 lies slightly above it, so a product that should be whole, such as 200 *
// 5 * 0.05, lands just over 50 and truncates to 50, not 49.
constexpr double adjustScale = static_cast<double>(0.05f);
constexpr double centiScale = static_cast<double>(0.01f);

// The header (tempo, reserved) and one point: the least buffer a recording and a playback need.
constexpr int32_t minimumCapacity = 4;

}  // namespace

RecorderModule::RecorderModule(SEHostCallback callback, void* hostHandle)
    : SEModule_base(callback, hostHandle), files_(&platform::systemFiles()) {}

RecorderModule::~RecorderModule() = default;

// The addresses stand in the row order of pinRows, so a row and its variable must change together.
// The index is not checked here; describePin rejects a bad one first.
void* RecorderModule::pinVariable(int32_t index) {
    void* const variables[pinTotal] = {
        &xIn,    &yIn,  &record, &play,        &speed,    &startRecOnMove, &beatsToStop, &startAdj,
        &endAdj, &loop, &save,   &fileOpenDlg, &fileName, &xOut,           &yOut,        &recIndicator,
    };
    return variables[index];
}

bool RecorderModule::describePin(int32_t index, SEPinDeclaration& declaration) {
    if (index < 0 || index >= pinTotal) return false;
    describeFromRow(pinRows[index], pinVariable(index), declaration);
    return true;
}

void RecorderModule::allocatePattern(int32_t floats) {
    floats = std::max(floats, minimumCapacity);
    // The trailing parentheses zero the buffer, and the nothrow form gives null on failure, which
    // the next test relies on.
    pattern.reset(new (std::nothrow) float[static_cast<size_t>(floats)]());
    if (pattern == nullptr) {
        // Out of memory for a rate-sized buffer: the least buffer keeps the module working.
        floats = minimumCapacity;
        pattern.reset(new (std::nothrow) float[minimumCapacity]());
    }
    // With no buffer at all, capacity is 0 and lastPairStart is -2: patternAt then answers 0 for
    // any index and renderBlock returns before it touches the pattern.
    capacity = pattern != nullptr ? floats : 0;
    lastPairStart = capacity - 2;
}

void RecorderModule::activate() {
    SEModule_base::activate();
    setProcessRoutine(SE_ROUTINE(RecorderModule, renderBlock));
    const double rate = sampleRate();
    const double period = rate * centiScale;
    beatScale = static_cast<float>(60.0 * rate * centiScale);
    pointPeriod = static_cast<float>(period);
    stepCounter = pointPeriod;
    pointPeriodInverse = static_cast<float>(1.0 / period);
    // Counted in 64 bits and capped before narrowing. At 44100 Hz the period is just under 441,
    // truncates to 440 and gives 13200 floats. The count is even, so lastPairStart is the even
    // index of an X value.
    const int64_t floats = 30 * static_cast<int64_t>(truncateToInt(period));
    allocatePattern(static_cast<int32_t>(std::min<int64_t>(floats, INT32_MAX - 1)));
    // The new buffer may be smaller than the one the play range was made for.
    keepRangeInBuffer();
}

// Start Adj runs over the recorded length in twentieths of it, doubled to land on an X value:
// length 200 and Start Adj 5 give 50, so index 100. Index 0 becomes 2 because the first two floats
// are the header.
void RecorderModule::setStartIndex() {
    const int64_t index =
        2 * static_cast<int64_t>(truncateToInt(static_cast<double>(recordedLength) * startAdj * adjustScale));
    startIndex =
        static_cast<int32_t>(std::clamp<int64_t>(index == 0 ? 2 : index, 2, std::max(lastPairStart, 2)));
}

// Here 10 means the whole length: 200 gives index 200, the last stored pair. An end below the
// start is allowed; playingSample then plays a single point before it loops or stops.
void RecorderModule::setEndIndex() {
    const int64_t index =
        2 * static_cast<int64_t>(truncateToInt(static_cast<double>(recordedLength) * endAdj * adjustScale));
    endIndex = static_cast<int32_t>(std::clamp<int64_t>(index, 0, std::max(lastPairStart, 0)));
}

void RecorderModule::keepRangeInBuffer() {
    startIndex = std::clamp(startIndex, 2, std::max(lastPairStart, 2));
    endIndex = std::clamp(endIndex, 0, std::max(lastPairStart, 0));
}

// These are positions in the audio object's own pin array, which lacks File Open Dlg, so from
// there on they are one less than the pinRows indexes.
void RecorderModule::onPinState(int32_t pinPosition) {
    switch (pinPosition) {
        case recordPosition:
            // Buttons act on their release.
            if (!record && previousRecord)
                mode = mode == Recording ? Idle : (startRecOnMove ? Armed : Recording);
            previousRecord = record;
            break;
        case playPosition:
            // Only mode changes here; the engine sees it differ from lastMode at its next sample
            // and does the entry or stop work there.
            if (!play && previousPlay) mode = mode == Playing ? Idle : Playing;
            previousPlay = play;
            break;
        case speedPosition:
            // A NaN has no place in 0 to 10: it is taken as the pin's default.
            speed = speed == speed ? std::clamp(speed, 0.0f, 10.0f) : 5.0f;
            // The clamped speed gives a table index from 0 to 256, with the default 5 at 128.
            speedFactor = speed_table::entry(truncateToInt(256.0 * speed * speedScale));
            break;
        case startAdjPosition:
            setStartIndex();
            break;
        case endAdjPosition:
            setEndIndex();
            break;
        case savePosition:
            onSaveButton();
            break;
        case fileNamePosition:
            onFileName();
            break;
        default:
            break;
    }
    // Runs for every pin event, handled above or not, since a streaming change alone can alter the
    // choice.
    chooseRoutine();
}

void RecorderModule::chooseRoutine() {
    // The inputs and X Out: while any of them streams the host must go on calling every block.
    bool streaming = false;
    // Y Out needs no look of its own: the engine announces it together with X Out, in the same
    // state.
    for (int32_t position = 0; position <= xOutPosition; ++position) {
        const SEPin* p = pin(position);
        streaming = streaming || (p != nullptr && p->isStreaming());
    }
    if (streaming)
        setProcessRoutine(SE_ROUTINE(RecorderModule, renderBlock));
    else
        setProcessRoutine(SE_ROUTINE(RecorderModule, renderBlockOrSuspend));
}
