// validate's GUI checks: the GUI object beside its audio object, as modhost gui drives them.
#include <filesystem>
#include <memory>

#include "alloc_counter.h"
#include "gui_dialogs.h"
#include "gui_host.h"
#include "seeded_random.h"
#include "validate_checks.h"
#include "validate_read_only.h"

namespace {

// One instance: the audio object activated with every input at its default, and its GUI object.
class GuiRun {
public:
    // Dialogs are answered from the check's folder (the current one), quietly; file names the audio
    // object is given are kept inside that folder.
    GuiRun(const Library& library, int32_t width, int32_t height)
        : audio_(library, trace_), dialogs_(audio_, trace_, ".", false) {
        audio_.setFilesFolder(".");
        audio_.confineFiles(true);
        dialogs_.setQuiet(true);
        gui_ = std::make_unique<GuiHost>(library, audio_, trace_, width, height);
        gui_->setDialogs(&dialogs_);
        for (const PinInfo& pin : audio_.pins().pins())
            if (pin.inAudioArray() && pin.isInput()) audio_.setValue(pin, gui_->storedValue(pin));
        audio_.setRate(48000.0f);
        audio_.setBlockSize(64);
        audio_.activate();
        for (const PinInfo& pin : audio_.pins().pins())
            if (pin.inAudioArray() && pin.isInput()) audio_.sendPinState(pin, SE_STATE_ONE_OFF);
        gui_->deliverAudioMessages();
    }
    ~GuiRun() {
        gui_->dispose();
        audio_.dispose();
        PanelCanvas::releaseSharedCaches();
    }
    GuiRun(const GuiRun&) = delete;
    GuiRun& operator=(const GuiRun&) = delete;

    GuiHost& gui() { return *gui_; }
    HostInstance& audio() { return audio_; }
    GuiDialogs& dialogs() { return dialogs_; }

private:
    Trace trace_;
    HostInstance audio_;
    GuiDialogs dialogs_;
    std::unique_ptr<GuiHost> gui_;
};

// The read-only folder of a check, writable again when the check ends.
class ReadOnlyFolder {
public:
    ReadOnlyFolder() { readonlyfolder::make("."); }
    ~ReadOnlyFolder() { readonlyfolder::release("."); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
};

// A dialog answer at random: a cancel, a file in the check's folder (one that exists, for a chance that
// an open finds it), a file in the read-only folder or under a missing one, or a path longer than any
// dialog buffer. Every path is relative, so it stays inside the check's folder.
GuiDialogs::Answer randomAnswer(std::mt19937_64& random) {
    GuiDialogs::Answer answer;
    switch (drawInteger<int>(random, 0, 5)) {
        case 0:
            answer.cancel = true;
            break;
        case 1: {
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(".", ignored))
                if (entry.is_regular_file(ignored)) answer.path = entry.path().filename().string();
            if (!answer.path.empty()) break;
            [[fallthrough]];
        }
        case 2:
            answer.path = "file" + std::to_string(drawInteger<int>(random, 0, 3));
            break;
        case 3:
            answer.path = std::string(readonlyfolder::name) + "/file";
            break;
        case 4:
            answer.path = "missing/file";
            break;
        default:
            answer.path = std::string(5000, 'x');
            break;
    }
    return answer;
}

// A paint, and what it left alive in the drawing table.
std::string paintAndCount(GuiHost& gui, const std::string& where) {
    if (gui.paint().empty()) return "no picture " + where;
    if (const int left = gui.leftoverObjects(); left > 0)
        return std::to_string(left) + " drawing objects created in paint and not deleted " + where;
    return {};
}

// Paints the same panel again and again: the heap must not grow with every paint. Caches may fill on
// the first paints, so the growth is measured over two later runs of paints, and only growth in both
// fails; a leak of a hundred bytes a paint shows.
std::string repeatedPaints(GuiHost& gui) {
    constexpr int warmUp = 20;
    constexpr int measured = 100;
    constexpr size_t allowedGrowth = 8 * 1024;
    for (int i = 0; i < warmUp; ++i)
        if (std::string problem = paintAndCount(gui, "on a repeated paint"); !problem.empty()) return problem;
    size_t inUse[3] = {alloccount::bytesInUse(), 0, 0};
    for (int run = 1; run <= 2; ++run) {
        for (int i = 0; i < measured; ++i)
            if (std::string problem = paintAndCount(gui, "on a repeated paint"); !problem.empty())
                return problem;
        inUse[run] = alloccount::bytesInUse();
    }
    if (inUse[1] > inUse[0] + allowedGrowth && inUse[2] > inUse[1] + allowedGrowth)
        return "memory grows with every paint: " + std::to_string(inUse[2] - inUse[0]) + " bytes over " +
               std::to_string(2 * measured) + " paints of the same panel";
    return {};
}

// Drags from every point of a grid over the panel, painted twice while the button is held: what an
// editor draws only during a drag (a node being moved, its value shown) is painted too.
std::string paintsWhileDragging(GuiRun& run, int32_t width, int32_t height) {
    constexpr int32_t step = 16;
    for (int32_t y = step / 2; y < height; y += step) {
        for (int32_t x = step / 2; x < width; x += step) {
            GuiDialogs::Answer cancel;
            cancel.cancel = true;
            for (int answers = 0; answers < 3; ++answers) run.dialogs().queue(cancel);
            const std::string where = "while dragging from " + std::to_string(x) + "," + std::to_string(y);
            run.gui().mouse(SE_GUI_EV_MOUSE_DOWN, x, y, SE_KEY_LBUTTON);
            run.gui().mouse(SE_GUI_EV_MOUSE_MOVE, x + 3, y + 2, SE_KEY_LBUTTON);
            run.gui().deliverAudioMessages();
            if (std::string problem = paintAndCount(run.gui(), where); !problem.empty()) return problem;
            run.gui().mouse(SE_GUI_EV_MOUSE_MOVE, x + 9, y + 5, SE_KEY_LBUTTON);
            run.gui().deliverAudioMessages();
            if (std::string problem = paintAndCount(run.gui(), where); !problem.empty()) return problem;
            run.gui().mouse(SE_GUI_EV_MOUSE_UP, x + 9, y + 5, 0);
            run.gui().deliverAudioMessages();
        }
    }
    return {};
}

}  // namespace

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
            const std::string where = "at " + std::to_string(size.width) + "x" + std::to_string(size.height);
            if (std::string problem = paintAndCount(run.gui(), where); !problem.empty()) return problem;
        }
    }
    GuiRun run(lib, 320, 240);
    run.gui().open(false);
    run.gui().deliverAudioMessages();
    return repeatedPaints(run.gui());
}

std::string checkGuiEvents(const std::string& library, uint64_t seed) {
    Library lib(library);
    std::mt19937_64 random(seed);
    const int32_t width = 320;
    const int32_t height = 240;
    const ReadOnlyFolder readOnly;
    GuiRun run(lib, width, height);
    run.gui().open(false);
    std::vector<const PinInfo*> pins;
    std::vector<const PinInfo*> buttons;  // integer pins, whose release (0) may open a dialog
    for (const PinInfo& pin : run.audio().pins().pins()) {
        if (pin.isInput() && !pin.isAudio()) pins.push_back(&pin);
        if (pin.isInput() && (pin.declaration.kind == SE_KIND_BOOL || pin.declaration.kind == SE_KIND_INT))
            buttons.push_back(&pin);
    }
    // One answer for each step is more than the dialogs take: none is left unanswered.
    for (int step = 0; step < 600; ++step) run.dialogs().queue(randomAnswer(random));
    const auto x = [&](std::mt19937_64& r) { return drawInteger<int32_t>(r, -20, width + 20); };
    const auto y = [&](std::mt19937_64& r) { return drawInteger<int32_t>(r, -20, height + 20); };
    for (int step = 0; step < 600; ++step) {
        const int choice = drawInteger<int>(random, 0, 10);
        const int32_t keys = drawInteger<int32_t>(random, 0, 15);
        if (choice < 3)
            run.gui().mouse(SE_GUI_EV_MOUSE_DOWN, x(random), y(random), keys);
        else if (choice < 7)
            run.gui().mouse(SE_GUI_EV_MOUSE_MOVE, x(random), y(random), keys);
        else if (choice < 9)
            run.gui().mouse(SE_GUI_EV_MOUSE_UP, x(random), y(random), keys);
        else if (choice == 10 && !buttons.empty()) {
            const PinInfo& pin = *buttons[drawInteger<size_t>(random, 0, buttons.size() - 1)];
            PinValue released;
            released.kind = pin.declaration.kind;
            run.gui().changePin(pin, released);
        } else if (choice == 9 && !pins.empty()) {
            const PinInfo& pin = *pins[drawInteger<size_t>(random, 0, pins.size() - 1)];
            run.gui().changePin(pin, randomPinValue(pin, random));
        }
        run.gui().deliverAudioMessages();
        if (step % 50 == 0)
            if (std::string problem = paintAndCount(run.gui(), "after event " + std::to_string(step));
                !problem.empty())
                return problem;
    }
    if (std::string problem = paintAndCount(run.gui(), "after the last event"); !problem.empty()) return problem;
    return paintsWhileDragging(run, width, height);
}
