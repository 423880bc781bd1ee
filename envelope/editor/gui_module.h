// GuiModule: Korvelle's envelope editor, the GUI object that holds the shape, draws it and keeps the
// audio object in step through the shared pins and the "nodes" and "EnvParams" texts.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs.h"
#include "drawing.h"
#include "envelope_shape.h"
#include "files.h"
#include "se_gui_base.h"

class GuiModule : public SEGUI_base {
public:
    static constexpr int32_t noNode = -1;
    static constexpr int32_t noField = -1;
    static constexpr size_t fileTitleSize = 260;  // characters, the terminator included
    static constexpr size_t filePathSize = 300;

    // Asks the host for the panel size (100, 60) and panel setting 1.
    GuiModule(SEHostCallback callback, void* hostHandle);
    ~GuiModule() override = default;

    // [GuiOpen] flag false: a new editor writes its values into the pins first; true: it restores from them.
    void initialise(bool flag) override;
    // [GuiPaint] draws the whole panel from the members, changing none of them.
    void paint(void* deviceContext, SEPanelInfo* panel) override;
    // [GuiMouseDown/Move/Up] mouse editing (mouse_editing.cpp): a press picks a node or a status-line
    // field, a move with the capture drags, steps, zooms or scrolls, a release ends or fits the view.
    void onMouseDown(SEPanelInfo* panel, int32_t keys, SEPoint point) override;
    void onMouseUp(SEPanelInfo* panel, int32_t keys, SEPoint point) override;
    void onMouseMove(SEPanelInfo* panel, int32_t keys, SEPoint point) override;
    // [MessageFromAudio] "open" carries the audio object's sample rate as a 32-bit float.
    void onAudioMessage(uint32_t id, int32_t byteCount, const void* data) override;
    void onGuiPinChange(int32_t pin) override;

    // The texts: "EnvParams" to pin 9 from the nodes; "nodes" to pin 10 after its "EnvParams".
    void buildEnvParams();
    void sendNodes();
    // Reads a "nodes" text into the nodes; rebuilds "EnvParams" when the whole text was read.
    void parseNodes(const std::string& text);

    // Pin 10's text into the shape, or the default text written to an empty pin.
    void onNodesChanged();
    // Background and line colour (unless both read 0), text and node colour, then the shade.
    void readColours();
    void deriveShadeColour();
    // fileName, through the host's ResolveFileName, into fileTitle and filePath.
    void resolveFileName();

    void drawAxes(platform::DeviceContext dc, const SEPanelInfo& panel);

    // Envelope files (envelope_files.cpp): the Load and Save buttons' operations and their dialogs.
    void loadEnvelopeFile();
    void saveEnvelopeFile();
    bool chooseFileToLoad();
    bool chooseFileToSave();
    // True for a name of five characters or more ending in ".qv8", exactly (upper case does not match).
    static bool hasEnvelopeExtension(const char* name);
    // The file calls and dialogs used: the system's and the host's, or a test's stand-ins.
    void useFiles(platform::Files& files) { files_ = &files; }
    void useDialogs(platform::Dialogs& dialogs) { dialogs_ = &dialogs; }

    EnvelopeShape shape;
    std::string fileName;
    char fileTitle[fileTitleSize] = {};
    char filePath[filePathSize] = {};
    float audioSampleRate = 44100.0f;
    float zoom = 1.0f;
    float scrollOffset = 0.0f;  // pixels; moves the picture left
    int32_t draggedNode = noNode;
    int32_t draggedField = noField;
    int32_t fieldSteps = 0;
    SEPoint lastMouse{};
    SEPoint pressPoint{};
    SEPoint lastClick{};
    int32_t seenWidth = 100;
    int32_t seenHeight = 100;
    float xUnitsPerPixel = 1.0f;
    float yUnitsPerPixel = 1.0f;
    bool sendingNodes = false;
    platform::Colour backgroundColour = 0x00008C;
    platform::Colour textColour = 0xE0E0E0;
    platform::Colour lineColour = 0x567DF3;
    platform::Colour nodeColour = 0x00DCE6;
    platform::Colour shadeColour = 0xB4B4C8;

private:
    int16_t readSegmentPin(int32_t pin);
    platform::Colour readColourPin(int32_t pin);
    void setSegmentPin(int32_t pin, int16_t value);
    // The shape written to filePath whole, replacing the file only once complete; the failure, if any.
    platform::FileError writeEnvelopeFile();

    platform::Files* files_ = &platform::systemFiles();
    platform::HostDialogs hostDialogs_ = platform::hostDialogsOf(*this);
    platform::Dialogs* dialogs_ = &hostDialogs_;
    bool extensionDidNotFit_ = false;  // the last save dialog's path had no room for ".qv8"
};
