// Names of modhost's temporary output files: recognisable (".modhost-"), of a length that does not
// depend on the target's, tied to the target by a hash of its name and to the writing process by its
// id, so that the temporary files a killed run left behind are found and removed on the next write.
#pragma once

#include <string>

namespace temporaryname {

// The mkstemp pattern for a temporary file of `target` in `folder`: ".modhost-HASH-PID-XXXXXX".
std::string pattern(const std::string& folder, const std::string& target);
// Removes the temporary files of `target` in `folder` whose process no longer runs.
void removeStale(const std::string& folder, const std::string& target);

}  // namespace temporaryname
