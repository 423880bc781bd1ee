// Names of the temporary files a save writes beside its target: recognisable, of one length whatever the
// target's name, and telling which target they belong to, so a later save can clear a killed one's.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// ".partial-save-" with 16 hexadecimal digits naming the target and 6 characters that make it unique.
constexpr size_t temporaryNameLength = 37;

// The temporary name for the target named `targetName` (without its folder), unique through `unique`.
std::string temporaryNameFor(const std::string& targetName, uint64_t unique);

// Whether `name` (without its folder) is a temporary name made for the target named `targetName`.
bool isTemporaryNameOf(const std::string& name, const std::string& targetName);

}  // namespace platform
