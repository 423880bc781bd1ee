// The modhost commands; each takes the arguments after its name and returns the exit status.
// They raise UsageError for bad arguments and RunError for failures after validation.
#pragma once

#include <string>
#include <vector>

int runInfoCommand(const std::vector<std::string>& arguments);
int runRenderCommand(const std::vector<std::string>& arguments);
int runGuiCommand(const std::vector<std::string>& arguments);
int runValidateCommand(const std::vector<std::string>& arguments);
int runPlotCommand(const std::vector<std::string>& arguments);
int runListCommand(const std::vector<std::string>& arguments);
