// The checks on output and input paths that commands make before anything is written.
#pragma once

#include <string>

// Raises UsageError "WHAT 'PATH' is a folder" when `path` names a folder (a file to be written there
// would fail only after the run).
void refuseFolder(const std::string& path, const std::string& what);
// Raises UsageError "WHAT: 'PATH' is not a folder" unless `path` names a folder.
void requireFolder(const std::string& path, const std::string& what);
