// Envelope files: the Load and Save buttons' dialogs, the save loop with its error boxes, and the load
// that pushes the file's shape to the audio object through the texts and the segment pins.
#include "envelope_files.h"

#include <cmath>
#include <cstring>

#include "editor_pins.h"
#include "gui_module.h"
#include "replace_file.h"
#include "whole_text.h"

namespace envelopefiles {

std::string saveErrorText(const platform::FileError& error) {
    using Kind = platform::FileError::Kind;
    if (error.kind == Kind::accessDenied) return accessDeniedText;
    if (error.kind == Kind::readOnly) return readOnlyText;
    return "File error " + std::to_string(static_cast<int32_t>(error.systemCode));
}

bool hasFiniteNodes(const EnvelopeShape& shape) {
    for (const NodePoint& node : shape.nodePoints)
        if (!std::isfinite(node.x) || !std::isfinite(node.y)) return false;
    return true;
}

}  // namespace envelopefiles

namespace {

platform::FileDialog envelopeDialog(char* file, char* title, uint32_t filterIndex, uint32_t flags) {
    platform::FileDialog dialog;
    dialog.filter = envelopefiles::filter;
    dialog.filterIndex = filterIndex;
    dialog.flags = flags;
    dialog.file = file;
    dialog.fileSize = GuiModule::filePathSize;
    dialog.fileTitle = title;
    dialog.fileTitleSize = GuiModule::fileTitleSize;
    return dialog;
}

}  // namespace

bool GuiModule::hasEnvelopeExtension(const char* name) {
    const size_t length = std::strlen(name);
    return length >= 5 && std::memcmp(name + length - 4, envelopefiles::extension, 4) == 0;
}

bool GuiModule::chooseFileToLoad() {
    // The dialog starts at the current path; it only writes the title buffer.
    char file[filePathSize];
    char title[fileTitleSize];
    platform::copyWholeText(file, sizeof file, filePath);
    platform::copyWholeText(title, sizeof title, fileName.c_str());
    platform::FileDialog dialog = envelopeDialog(
        file, title, 1, platform::dialogflag::pathMustExist | platform::dialogflag::fileMustExist);
    if (!dialogs_->getOpenFileName(dialog)) return false;
    std::memcpy(fileTitle, title, sizeof fileTitle);
    std::memcpy(filePath, file, sizeof filePath);
    return true;
}

bool GuiModule::chooseFileToSave() {
    platform::copyWholeText(fileTitle, sizeof fileTitle, fileName.c_str());
    platform::FileDialog dialog =
        envelopeDialog(filePath, fileTitle, 0,
                       platform::dialogflag::overwritePrompt | platform::dialogflag::noChangeDir |
                           platform::dialogflag::noNetworkButton);
    if (!dialogs_->getSaveFileName(dialog)) return false;
    extensionDidNotFit_ = false;
    if (!hasEnvelopeExtension(filePath)) {
        const size_t length = std::strlen(filePath);
        if (length + std::strlen(envelopefiles::extension) < filePathSize)
            std::memcpy(filePath + length, envelopefiles::extension,
                        std::strlen(envelopefiles::extension) + 1);
        else
            extensionDidNotFit_ = true;  // refused by the save, never cut
    }
    return true;
}

platform::FileError GuiModule::writeEnvelopeFile() {
    // A path without room for the extension is refused as too long rather than saved under another name.
    if (extensionDidNotFit_) return platform::nameTooLongError();
    // The file is written beside its target and takes its place only when complete, so a failed save
    // leaves the previous file as it was.
    return platform::replaceFile(*files_, filePath, &shape, sizeof shape);
}

void GuiModule::saveEnvelopeFile() {
    // Every failure shows its box and opens the dialog again; a cancelled dialog ends the save.
    while (chooseFileToSave()) {
        const platform::FileError error = writeEnvelopeFile();
        if (error.kind == platform::FileError::Kind::none) {
            fileName = fileTitle;
            setPinText(editorpin::fileName, fileTitle);
            return;
        }
        const std::string text = envelopefiles::saveErrorText(error);
        dialogs_->messageBox(text.c_str(), envelopefiles::errorCaption, platform::messageBoxOk);
    }
}

void GuiModule::loadEnvelopeFile() {
    if (!chooseFileToLoad()) return;
    platform::Files& files = *files_;
    const platform::FileHandle file = files.openForReading(filePath);
    if (!file.valid()) return;  // a file that cannot be opened is ignored, without a message
    // A short file replaces only the start of the record; bytes past the record are not read.
    EnvelopeShape loaded = shape;
    uint32_t read = 0;
    files.read(file, &loaded, sizeof loaded, read);
    files.close(file);
    // Nodes that are not numbers have no place on the panel or in the texts: such a file is ignored.
    if (!envelopefiles::hasFiniteNodes(loaded)) return;
    shape = loaded;
    sendNodes();
    setSegmentPin(editorpin::modulatedSeg, shape.modulatedSeg);
    setSegmentPin(editorpin::modulationType, shape.modulationType);
    setSegmentPin(editorpin::sustainSeg, shape.sustainSeg);
    setSegmentPin(editorpin::endSeg, shape.endSeg);
    setSegmentPin(editorpin::invert, shape.invert);
    // The file's Amp/Mod is not applied: the pin's value stays.
    shape.ampMod = readSegmentPin(editorpin::ampMod);
    fileName = fileTitle;
    setPinText(editorpin::fileName, fileTitle);
}
