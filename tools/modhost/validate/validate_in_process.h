// validate --in-process: a check run in modhost's own process, so that a debugger follows it into the
// module. A crash then ends modhost and a hang is not timed out.
#pragma once

#include <functional>
#include <string>

#include "validate_child.h"

// Runs `body` with `folder` as the current directory and returns to the previous one afterwards; an
// exception fails the check.
CheckOutcome runCheckInProcess(const std::function<std::string()>& body, const std::string& folder);
