// Who answers a GUI object's file dialogs and message boxes: each host its own way (a script, the
// terminal, the desktop's chooser), behind one call the GUI object's dispatch makes.
#pragma once

#include <cstdint>

#include "se_abi.h"

class DialogAnswers {
public:
    virtual ~DialogAnswers() = default;
    // Whether `opcode` is one of the dialog and message box opcodes, which answer() takes.
    static bool handles(int32_t opcode) {
        return opcode == SE_GUI_OPEN_FILE_DIALOG || opcode == SE_GUI_SAVE_FILE_DIALOG ||
               opcode == SE_GUI_DIALOG_ERROR || opcode == SE_GUI_MESSAGE_BOX;
    }
    virtual intptr_t answer(int32_t opcode, void* record) = 0;
};
