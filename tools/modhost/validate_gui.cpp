// validate's GUI checks: the GUI object beside its audio object, as modhost gui drives them.
#include <memory>

#include "gui_host.h"
#include "validate_checks.h"

namespace {

// One instance: the audio object activated with every input at its default, and its GUI object.
class GuiRun {
public:
    GuiRun(const Library& library, int32_t width, int32_t height) : audio_(library, trace_) {
        gui_ = std::make_unique<GuiHost>(library, audio_, trace_, width, height);
        // The audio object starts from the values the GUI object holds, so both sides agree before
        // activation. Pins outside the audio array are left alone.
        for (const PinInfo& pin : audio_.pins().pins())
            if (pin.inAudioArray() && pin.isInput()) audio_.setValue(pin, gui_->storedValue(pin));
        audio_.setRate(48000.0f);
        audio_.setBlockSize(64);
        audio_.activate();
        // Input states go out only after activation; the delivery that follows hands the GUI
        // object whatever the audio object sent in response.
        for (const PinInfo& pin : audio_.pins().pins())
            if (pin.inAudioArray() && pin.isInput()) audio_.sendPinState(pin, SE_STATE_ONE_OFF);
        gui_->deliverAudioMessages();
    }
    // The GUI object goes first, as it was built on the audio object. The shared cairo caches are
    // released last, once neither object is left to draw.
    ~GuiRun() {
        gui_->dispose();
        audio_.dispose();
        CairoCanvas::releaseSharedCaches();
    }
    GuiRun(const GuiRun&) = delete;
    GuiRun& operator=(const GuiRun&) = delete;

    GuiHost& gui() { return *gui_; }
    HostInstance& audio() { return audio_; }

private:
    // Members are built in this order: `audio_` takes `trace_`, and `gui_` takes both, so `trace_`
    // must stay first. Destruction runs the other way round.
    Trace trace_;
    HostInstance audio_;
    std::unique_ptr<GuiHost> gui_;
};

}  // namespace

// Returns an empty string on success, or names the first size that gave no picture. The library is
// loaded once, but each of the 14 combinations gets a fresh instance, so no state carries over
// from one size to the next.
std::string checkGuiPaint(const std::string& library) {
    Library lib(library);
    const struct {
        int32_t width;
        int32_t height;
    } sizes[] = {{1, 1}, {2, 7}, {60, 20}, {100, 60}, {333, 211}, {640, 480}, {2000, 1200}};
    for (bool restore : {false, true}) {
        for (const auto& size : sizes) {
            GuiRun run(lib, size.width, size.height);
            run.gui().open(restore);
            run.gui().deliverAudioMessages();
            if (run.gui().paint().empty())
                return "no picture at " + std::to_string(size.width) + "x" + std::to_string(size.height);
        }
    }
    return {};
}

// Pictures and values are not compared here: the result is empty once all steps have run, so
// trouble shows only when a call throws or ends the process.
std::string checkGuiEvents(const std::string& library, uint64_t seed) {
    Library lib(library);
    std::mt19937_64 random(seed);
    const int32_t width = 320;
    const int32_t height = 240;
    GuiRun run(lib, width, height);
    run.gui().open(false);
    std::vector<const PinInfo*> pins;
    for (const PinInfo& pin : run.audio().pins().pins())
        if (pin.isInput() && !pin.isAudio()) pins.push_back(&pin);
    // With a 320 by 240 window, x runs from -20 to 340 and y from -20 to 260, so some events land
    // outside on every side.
    std::uniform_int_distribution<int32_t> x(-20, width + 20);
    std::uniform_int_distribution<int32_t> y(-20, height + 20);
    for (int step = 0; step < 600; ++step) {
        // Of ten choices, 0 to 2 press, 3 to 6 move, 7 and 8 release and 9 changes a pin. Each
        // step is drawn on its own, so releases without a press and repeated presses occur too.
        const int choice = std::uniform_int_distribution<int>(0, 9)(random);
        const int32_t keys = std::uniform_int_distribution<int32_t>(0, 15)(random);
        if (choice < 3)
            run.gui().mouse(SE_GUI_EV_MOUSE_DOWN, x(random), y(random), keys);
        else if (choice < 7)
            run.gui().mouse(SE_GUI_EV_MOUSE_MOVE, x(random), y(random), keys);
        else if (choice < 9)
            run.gui().mouse(SE_GUI_EV_MOUSE_UP, x(random), y(random), keys);
        else if (!pins.empty()) {
            const PinInfo& pin = *pins[std::uniform_int_distribution<size_t>(0, pins.size() - 1)(random)];
            run.gui().changePin(pin, randomPinValue(pin, random));
        }
        run.gui().deliverAudioMessages();
        // Paints at steps 0, 50 and so on to 550; the call after the loop covers the state left by
        // the last steps.
        if (step % 50 == 0) run.gui().paint();
    }
    run.gui().paint();
    return {};
}
