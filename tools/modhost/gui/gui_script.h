// The event script of modhost gui: one event a line, checked against the module's pins before anything runs.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "pin_table.h"
#include "pin_values.h"
#include "editor_lists.h"

struct ScriptEvent {
    enum class Kind { mouseDown, mouseMove, mouseUp, pin, paint, render, print, dialog, take, undo, redo, close };
    Kind kind = Kind::paint;
    int line = 0;                    // line number in the script, from 1
    int32_t x = 0, y = 0, keys = 0;  // mouse events
    const PinInfo* pin = nullptr;    // pin, print
    PinValue value;                  // pin
    std::string file;                // paint; dialog: the path chosen; take: the WAV (empty: --take's)
    bool cancel = false;             // dialog: the dialog is cancelled
    int64_t samples = 0;             // render
};

// Reads the script `name` from `in`. Blank lines and lines starting with '#' are skipped. Raises
// UsageError naming the script and line for an unknown event, a bad number, key, pin or value.
// List values are read with `lists` where given (the editor's lists of pins that declare none).
std::vector<ScriptEvent> readScript(std::istream& in, const std::string& name, const PinTable& pins,
                                    EditorLists* lists = nullptr);
// One line of a script or console, `number` counting from 1; nothing for a blank line or a comment.
// Raises UsageError as readScript does, `where` naming the source ("script session.txt line 4").
std::optional<ScriptEvent> parseScriptLine(std::string raw, const std::string& where, int number,
                                           const PinTable& pins, EditorLists* lists = nullptr);

// "left+shift" to key bits (1 left, 2 right, 4 shift, 8 ctrl); false for an unknown key.
bool parseKeys(const std::string& text, int32_t& keys);
