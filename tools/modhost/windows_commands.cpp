// The commands the Windows build of modhost does not have yet.
#include "commands.h"
#include "errors.h"

int runPlotCommand(const std::vector<std::string>&) {
    throw UsageError("'plot' is not available in the Windows build of modhost (it draws with cairo)");
}

int runListCommand(const std::vector<std::string>&) {
    throw UsageError("'list' is not available in the Windows build of modhost");
}
