// Who answers a GUI object's file dialogs and message boxes: each host its own way (a script, the
// terminal, the desktop's chooser), behind one call the GUI object's dispatch makes.
#pragma once

#include <cstdint>

#include "se_abi.h"

class DialogAnswers {
public:
    virtual ~DialogAnswers() = default;
    // OpenFileDialog, SaveFileDialog, DialogError or MessageBox with its record (null for DialogError).
    virtual intptr_t answer(int32_t opcode, void* record) = 0;
};
