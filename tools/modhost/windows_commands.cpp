// The commands the Windows build of modhost does not have yet.
#include "commands.h"
#include "errors.h"

int runGuiCommand(const std::vector<std::string>&) {
    throw UsageError("'gui' is not available in the Windows build of modhost");
}

int runValidateCommand(const std::vector<std::string>&) {
    throw UsageError("'validate' is not available in the Windows build of modhost");
}
