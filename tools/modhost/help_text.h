// The texts of modhost --help and modhost help COMMAND.
#pragma once

#include <string>

extern const char* const generalHelp;
// The help of one command, or null for a command modhost does not have.
const char* commandHelp(const std::string& command);
// The help of modhost gui (gui_help_text.cpp).
extern const char* const guiHelp;
// The help of modhost validate (validate_help_text.cpp).
extern const char* const validateHelp;
// The help of modhost plot (plot/plot_help_text.cpp).
extern const char* const plotHelp;
// The help of modhost list (list/list_help_text.cpp).
extern const char* const listHelp;
