// The commands the Windows build of modhost does not have yet.
#include "commands.h"
#include "errors.h"

int runValidateCommand(const std::vector<std::string>&) {
    throw UsageError("'validate' is not available in the Windows build of modhost");
}
