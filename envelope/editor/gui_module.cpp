// GuiModule's life with the host: construction, opening, pin changes, messages, colours, file name.
#include "gui_module.h"

#include <cstring>

#include "code_page.h"
#include "editor_pins.h"
#include "node_text.h"
#include "shade_colour.h"

namespace {

constexpr const char* defaultFileName = "Envelope001.qv8";
constexpr const char* fileExtension = "qv8";
// The lists are fixed: they do not follow the number of stages in use.
constexpr const char* endSegList = "1=0,2=1,3=2,4=3,5=4,6=5,7=6,8=7";
constexpr const char* sustainSegList = "1=0,2=1,3=2,4=3,5=4,6=5,7=6,None=8";

}  // namespace

GuiModule::GuiModule(SEHostCallback callback, void* hostHandle) : SEGUI_base(callback, hostHandle) {
    setPanelSize(100, 60);
    panelSetting(1);
}

int16_t GuiModule::readSegmentPin(int32_t pin) {
    return static_cast<int16_t>(getPinInt(pin));  // the low 16 bits
}

platform::Colour GuiModule::readColourPin(int32_t pin) {
    return static_cast<platform::Colour>(getPinInt(pin));
}

void GuiModule::setSegmentPin(int32_t pin, int16_t value) {
    setPinValue(pin, value);  // widened with its sign
}

void GuiModule::initialise(bool flag) {
    if (!flag) {
        setSegmentPin(editorpin::modulatedSeg, shape.modulatedSeg);
        setSegmentPin(editorpin::modulationType, shape.modulationType);
        setSegmentPin(editorpin::sustainSeg, shape.sustainSeg);
        setSegmentPin(editorpin::endSeg, shape.endSeg);
        setSegmentPin(editorpin::invert, shape.invert);
        setSegmentPin(editorpin::ampMod, shape.ampMod);
        setPinText(editorpin::fileName, defaultFileName);
        setPinList(editorpin::fileName, fileExtension);
        setPinValue(editorpin::backgroundRgb, static_cast<int32_t>(backgroundColour));
        setPinValue(editorpin::textRgb, static_cast<int32_t>(textColour));
        setPinValue(editorpin::lineRgb, static_cast<int32_t>(lineColour));
        setPinValue(editorpin::nodeRgb, static_cast<int32_t>(nodeColour));
        setPinValue(editorpin::horizZoom, 0, zoom);
        setPinValue(editorpin::horizScrollOffset, 0, scrollOffset);
    }
    readColours();
    shape.modulatedSeg = readSegmentPin(editorpin::modulatedSeg);
    shape.modulationType = readSegmentPin(editorpin::modulationType);
    shape.sustainSeg = readSegmentPin(editorpin::sustainSeg);
    setPinList(editorpin::endSeg, endSegList);
    shape.endSeg = readSegmentPin(editorpin::endSeg);
    setPinList(editorpin::sustainSeg, sustainSegList);
    shape.invert = readSegmentPin(editorpin::invert);
    shape.ampMod = readSegmentPin(editorpin::ampMod);
    // The colours as they are, black included; the shade keeps its value until a colour pin changes.
    backgroundColour = readColourPin(editorpin::backgroundRgb);
    textColour = readColourPin(editorpin::textRgb);
    lineColour = readColourPin(editorpin::lineRgb);
    nodeColour = readColourPin(editorpin::nodeRgb);
    zoom = getPinFloat(editorpin::horizZoom);
    scrollOffset = getPinFloat(editorpin::horizScrollOffset);
    const std::string name = getPinText(editorpin::fileName);
    if (!name.empty()) {
        fileName = name;
        resolveFileName();
    } else {
        fileName.clear();
    }
    onNodesChanged();
}

void GuiModule::onGuiPinChange(int32_t pin) {
    switch (pin) {
        case editorpin::modulatedSeg:
            shape.modulatedSeg = readSegmentPin(pin);
            break;
        case editorpin::modulationType:
            shape.modulationType = readSegmentPin(pin);
            break;
        case editorpin::invert:
            shape.invert = readSegmentPin(pin);
            break;
        case editorpin::ampMod:
            shape.ampMod = readSegmentPin(pin);
            break;
        case editorpin::sustainSeg:
            shape.sustainSeg = readSegmentPin(pin);
            redraw();
            break;
        case editorpin::endSeg:
            shape.endSeg = readSegmentPin(pin);
            buildEnvParams();
            redraw();
            break;
        case editorpin::nodes:
            onNodesChanged();
            break;
        case editorpin::horizZoom:
            zoom = getPinFloat(pin);
            if (zoom <= 0.0f) {
                zoom = 1.0f;
                setPinValue(editorpin::horizZoom, 0, zoom);
            }
            break;
        case editorpin::horizScrollOffset:
            scrollOffset = getPinFloat(pin);
            break;
        case editorpin::load:
            if (getPinInt(pin) == 0) {  // the button's release
                loadEnvelopeFile();
                redraw();
            }
            break;
        case editorpin::save:
            if (getPinInt(pin) == 0) saveEnvelopeFile();
            break;
        case editorpin::fileName: {
            const std::string name = getPinText(pin);
            if (name != fileName) {
                fileName = name;
                resolveFileName();
            }
            break;
        }
        case editorpin::backgroundRgb:
            backgroundColour = readColourPin(pin);
            deriveShadeColour();
            redraw();
            break;
        case editorpin::lineRgb:
            lineColour = readColourPin(pin);
            deriveShadeColour();
            redraw();
            break;
        case editorpin::textRgb:
            textColour = readColourPin(pin);
            redraw();
            break;
        case editorpin::nodeRgb:
            nodeColour = readColourPin(pin);
            redraw();
            break;
        default:
            break;
    }
}

void GuiModule::onAudioMessage(uint32_t id, int32_t byteCount, const void* data) {
    if (id != SE_FOURCC('o', 'p', 'e', 'n')) return;
    // A block too short to hold the rate is not read past its end.
    if (data == nullptr || byteCount < static_cast<int32_t>(sizeof(float))) return;
    std::memcpy(&audioSampleRate, data, sizeof audioSampleRate);
}

void GuiModule::buildEnvParams() {
    const std::string text = nodetext::buildEnvParams(shape, audioSampleRate);
    setPinText(editorpin::envParams, text.c_str());
}

void GuiModule::sendNodes() {
    const std::string text = nodetext::buildNodes(shape);
    buildEnvParams();
    // The host may report this set back at once; the report is the editor's own and is ignored.
    sendingNodes = true;
    setPinText(editorpin::nodes, text.c_str());
    sendingNodes = false;
}

void GuiModule::parseNodes(const std::string& text) {
    if (nodetext::parseNodes(text, shape)) buildEnvParams();
}

void GuiModule::onNodesChanged() {
    const std::string text = getPinText(editorpin::nodes);
    if (text.empty()) {
        // The report of this set brings the editor back here with the default text.
        const std::string defaultText(nodetext::defaultNodes);
        setPinText(editorpin::nodes, defaultText.c_str());
        return;
    }
    if (sendingNodes) return;
    parseNodes(text);
    redraw();
}

void GuiModule::readColours() {
    const auto background = readColourPin(editorpin::backgroundRgb);
    const auto line = readColourPin(editorpin::lineRgb);
    if (background + line == 0) return;  // as 32-bit unsigned numbers: pins never set
    backgroundColour = background;
    lineColour = line;
    textColour = readColourPin(editorpin::textRgb);
    nodeColour = readColourPin(editorpin::nodeRgb);
    deriveShadeColour();
    redraw();
}

void GuiModule::deriveShadeColour() {
    shadeColour = shadeColourFor(backgroundColour, lineColour);
}

void GuiModule::resolveFileName() {
    // A name that does not fit the title buffer is refused rather than cut: a shortened name would point
    // at another file. Title and path are then empty, and the host is not asked.
    if (fileName.size() >= fileTitleSize) {
        fileTitle[0] = '\0';
        filePath[0] = '\0';
        return;
    }
    std::memcpy(fileTitle, fileName.c_str(), fileName.size() + 1);
    char16_t wide[filePathSize] = {};
    if (!platform::textToUtf16(fileTitle, wide, filePathSize)) {
        filePath[0] = '\0';
        return;
    }
    SEGUI_base::resolveFileName(wide, static_cast<int32_t>(filePathSize));
    wide[filePathSize - 1] = u'\0';  // a host that fills the whole buffer is not read past it
    // A resolved path too long for filePath is refused, not cut.
    platform::utf16ToText(wide, filePathSize, filePath, filePathSize);
}
