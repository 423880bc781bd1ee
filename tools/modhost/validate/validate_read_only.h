// A folder inside a check's folder that refuses new files, even to root, and its release for removal.
#pragma once

#include <string>

namespace readonlyfolder {

// The folder's name inside a check's folder.
constexpr const char* name = "read-only";

// Makes `folder`/read-only without write permission and, as root, whom permissions do not stop, with the
// immutable flag. False when it could not be made read-only (a save into it may then succeed).
bool make(const std::string& folder);
// Makes `folder`/read-only writable again, so the check's folder can be removed; nothing if it is missing.
void release(const std::string& folder);

}  // namespace readonlyfolder
