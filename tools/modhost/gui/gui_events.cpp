// The events of modhost gui, one at a time.
#include "gui_events.h"

#include <iostream>

#include "gui_render.h"

// The GUI, audio object, dialogs and WAV writer are kept by reference or pointer, so they must
// outlive the runner.
GuiEventRunner::GuiEventRunner(GuiHost& gui, HostInstance& audio, GuiDialogs& dialogs,
                               const GuiOptions& options, WavWriter* wav)
    : gui_(gui),
      audio_(audio),
      dialogs_(dialogs),
      blockSize_(options.blockSize),
      wav_(wav),
      takes_(options, audio.pins()) {}

void GuiEventRunner::take(const std::string& path) {
    // The callback lets the take pass the audio object's messages on to the GUI while it is being
    // made.
    const std::string written = takes_.make(gui_, audio_, path, [this] { gui_.deliverAudioMessages(); });
    std::cerr << "modhost: note: wrote the take '" << written << "' (" << takes_.samples() << " samples)\n";
}

// Whatever the event was, the audio object's waiting messages reach the GUI before the next event,
// so a later print or paint sees their effect.
void GuiEventRunner::run(const ScriptEvent& event) {
    switch (event.kind) {
        case ScriptEvent::Kind::mouseDown:
            gui_.mouse(SE_GUI_EV_MOUSE_DOWN, event.x, event.y, event.keys);
            break;
        case ScriptEvent::Kind::mouseMove:
            gui_.mouse(SE_GUI_EV_MOUSE_MOVE, event.x, event.y, event.keys);
            break;
        case ScriptEvent::Kind::mouseUp:
            gui_.mouse(SE_GUI_EV_MOUSE_UP, event.x, event.y, event.keys);
            break;
        case ScriptEvent::Kind::pin:
            gui_.changePin(*event.pin, event.value);
            break;
        case ScriptEvent::Kind::paint:
            pictures_[event.file] = gui_.paint();
            break;
        case ScriptEvent::Kind::render:
            // Messages are also delivered through the callback during the render, not just after
            // it.
            renderSamples(audio_, event.samples, blockSize_, wav_, [this] { gui_.deliverAudioMessages(); });
            break;
        case ScriptEvent::Kind::print:
            std::cout << event.pin->name << '=' << gui_.printable(*event.pin) << '\n';
            break;
        case ScriptEvent::Kind::dialog:
            // This only queues the answer, so a dialog line has to run before the event that opens
            // its dialog.
            dialogs_.queue({event.cancel, event.file, event.line});
            break;
        case ScriptEvent::Kind::take:
            take(event.file);
            break;
        case ScriptEvent::Kind::undo:
            gui_.undo();
            break;
        case ScriptEvent::Kind::redo:
            gui_.redo();
            break;
        case ScriptEvent::Kind::close:
            // Sets a flag and nothing more; the caller tests closed() before running another
            // event.
            closed_ = true;
            break;
    }
    gui_.deliverAudioMessages();
}
