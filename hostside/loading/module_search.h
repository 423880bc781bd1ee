// Where modhost looks for a module given by name: the folders of MODHOST_PATH, then the folders beside
// modhost itself (its own, ../plugins of a build tree, ../lib/modhost of an installation).
#pragma once

#include <string>
#include <vector>

struct SearchFolder {
    std::string path;
    std::string origin;  // "MODHOST_PATH", "beside modhost" or "given"
};

// The folders to search, in order, without duplicates.
std::vector<SearchFolder> moduleSearchFolders();

// The deliverable files (*.so) in `folder`, sorted by name. `problem` says why the folder cannot be
// read (and the list is empty then).
std::vector<std::string> moduleFilesIn(const std::string& folder, std::string& problem);

// What a command's LIB argument names: the argument itself when it holds a '/' or names a file in the
// current folder (as before: such a name is never searched for); otherwise the first module file in
// the search folders whose name is the argument, with or without ".so" (exact, else ignoring case).
// Raises UsageError when nothing is found, listing where it looked.
std::string resolveModuleArgument(const std::string& argument);
