// Miravent's audio object: pins, members, activation, pin reactions, the record and play engine and the
// pattern-file side of saving and loading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files.h"
#include "se_module_base.h"

class RecorderModule : public SEModule_base {
public:
    enum RecorderMode : int32_t { Idle = 0, Armed = 1, Recording = 2, Playing = 3, Stopping = 4 };

    static constexpr int32_t pinTotal = 16;
    // Positions in the audio object's pin array ("File Open Dlg" belongs to the GUI object alone).
    static constexpr int32_t recordPosition = 2;
    static constexpr int32_t playPosition = 3;
    static constexpr int32_t speedPosition = 4;
    static constexpr int32_t startAdjPosition = 7;
    static constexpr int32_t endAdjPosition = 8;
    static constexpr int32_t savePosition = 10;
    static constexpr int32_t fileNamePosition = 11;
    static constexpr int32_t xOutPosition = 12;
    static constexpr int32_t yOutPosition = 13;
    static constexpr int32_t recIndicatorPosition = 14;
    static constexpr int32_t pathSize = 300;
    // Movement samples while Armed after which recording starts (on the next one).
    static constexpr int32_t armingMoves = 5000;

    RecorderModule(SEHostCallback callback, void* hostHandle);
    ~RecorderModule() override;

    void onPinState(int32_t pin) override;
    void activate() override;
    bool describePin(int32_t index, SEPinDeclaration& declaration) override;
    void onGuiMessage(uint32_t id, int32_t byteCount, const void* data) override;

    // Process routines: the engine, and the engine followed by AllowSuspend once it has stopped.
    void renderBlock(int32_t offset, int32_t count);
    void renderBlockOrSuspend(int32_t offset, int32_t count);

    // Saving and loading (pattern files).
    void requestSave();
    void writePattern();
    void loadPattern();
    // The file calls used for pattern files: the system's, or a test's stand-in.
    void useFiles(platform::Files& files) { files_ = &files; }

    // Pin variables.
    float* xIn = nullptr;
    float* yIn = nullptr;
    bool record = false;
    bool play = false;
    float speed = 5.0f;
    bool startRecOnMove = false;
    int16_t beatsToStop = 1;
    float startAdj = 0.0f;
    float endAdj = 10.0f;
    bool loop = false;
    bool save = false;
    bool fileOpenDlg = false;  // the GUI object's; never read here
    const char* fileName = nullptr;
    float* recIndicator = nullptr;
    float* xOut = nullptr;
    float* yOut = nullptr;

    // State.
    int32_t mode = Playing;
    int32_t lastMode = Idle;
    float tempo = 120.0f;
    float recordTempoInverse = 0.008333f;
    char patternPath[pathSize] = {};
    float pointPeriod = 0.0f;
    int32_t capacity = 0;
    int32_t lastPairStart = 0;
    int32_t recordedLength = 0;
    std::unique_ptr<float[]> pattern;
    int32_t position = 0;
    float stepCounter = 0.0f;
    float beatScale = 0.0f;
    int32_t sameCount = 0;
    float speedFactor = 1.0f;
    float pointPeriodInverse = 1.0f;
    int32_t holdCountdown = 0;
    int32_t moveCount = 0;
    float currentX = 0.0f;
    float currentY = 0.0f;
    float slopeX = 0.0f;
    float slopeY = 0.0f;
    float indicatorLevel = 0.0f;
    int32_t startIndex = 0;
    int32_t endIndex = 0;
    float previousX = 0.0f;
    float previousY = 0.0f;
    bool saving = false;
    bool previousRecord = false;
    bool previousPlay = false;
    bool previousSave = false;
    // Made at a block start (and only when what they are made of changed): the playback increment m
    // and the stop-on-silence threshold L.
    float playbackIncrement = 0.0f;
    float stopThreshold = 0.0f;
    // Runs every sample through the full per-sample rule instead of the steady stretches: the plain form
    // that tests and the benchmark hold the fast form against.
    bool perSampleReference = false;

private:
    void* pinVariable(int32_t index);
    void chooseRoutine();
    void allocatePattern(int32_t floats);
    // The play range from recordedLength and the Start Adj and End Adj pins, kept inside the buffer.
    void setStartIndex();
    void setEndIndex();
    void keepRangeInBuffer();
    // The buffer at `index`, or 0 outside it: every read of the engine goes through here.
    float patternAt(int64_t index) const {
        return index >= 0 && index < capacity ? pattern[static_cast<size_t>(index)] : 0.0f;
    }

    // One sample by the full per-sample rule: the mode's work and the common tail.
    void fullSample(int32_t i, int64_t time);
    // Runs the samples from `start` that need only the steady work of the mode, up to `end`; answers how
    // many (0 when sample `start` needs the full rule) (recorder_stretches.cpp).
    int32_t runSteadyStretch(int32_t start, int32_t end);
    // The engine's per-sample work, by mode (recorder_engine.cpp).
    void armedSample(float x, float y, int64_t time);
    void recordingSample(float x, float y, int64_t time);
    void playingSample(int32_t i, int64_t time);
    void idleSample(int32_t i, int64_t time);
    void endRecording(int64_t time);
    // The per-sample step of the ramp from `current` towards `next`.
    float rampSlope(float next, float current) const;
    // X Out and Y Out announced constant from sample `time` on.
    void announceOutputsConstant(int64_t time);
    // m from the speed factor, the playback reference and the block's host tempo.
    void setPlaybackIncrement();
    // The tempo of the pattern just recorded or loaded becomes the playback reference.
    void takeTempoFromPattern();

    // Pattern-file events and messages (pattern_files.cpp).
    void onSaveButton();
    void onFileName();
    void clearPattern();
    void fetchPatternPath();
    void reportWriteError(const platform::FileError& error);
    // The floats of point data of the take the module holds, which a save writes. A recording (or load)
    // whose stop or playback step has not run yet holds position - 2, which that step takes as the
    // length; a recording asked for but not yet started has stored nothing, and the take is still the
    // one before.
    int32_t heldTakeLength() const { return lastMode == Recording ? position - 2 : recordedLength; }
    void sendText(uint32_t id, const char* text);

    double hostTempo_ = 120.0;  // T of the current block
    // What m and L were last made of, compared bit for bit (a NaN or a signed zero counts as a change);
    // `made` is false until the first block.
    struct BlockRateInputs {
        bool made = false;
        uint64_t hostTempo = 0;
        uint32_t speedFactor = 0;
        uint32_t recordTempoInverse = 0;
        uint32_t beatScale = 0;
        int16_t beatsToStop = 0;
        bool operator==(const BlockRateInputs&) const = default;
    };
    BlockRateInputs rateInputs_;
    // X Out and Y Out have been announced (changing or constant) at least once.
    bool outputsAnnounced_ = false;
    // X Out and Y Out were last announced changing: playback has made its start and runs. A cleared
    // pattern sets lastMode to Playing for its stop without starting one.
    bool outputsChanging_ = false;
    // The file name (without folders) of the last save when it failed, kept until the next File Name
    // event; empty after a successful one.
    std::string failedSaveName_;
    platform::Files* files_;
};
