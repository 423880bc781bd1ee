// The envelope file's dialog filter, the texts of the save errors, and the check a loaded record passes.
#pragma once

#include <string>

#include "envelope_shape.h"
#include "files.h"

namespace envelopefiles {

// Display text and pattern, each ended by a NUL; the literal's own NUL is the one more that ends the list.
constexpr char filter[] = "Quorvanta 8-Stage Envelope Files\0*.qv8\0";
constexpr const char* extension = ".qv8";
constexpr const char* errorCaption = "Error: File not saved";
constexpr const char* accessDeniedText = "Access to file has been denied.\nPlease use a different file name.";
constexpr const char* readOnlyText = "File is read only.\nPlease use a different file name.";

// The message box text for a failed save: the access-denied and read-only texts, or "File error %d" with
// the system's code as a signed number.
std::string saveErrorText(const platform::FileError& error);

// Whether every node of the record has finite coordinates; a loaded record without them is refused.
bool hasFiniteNodes(const EnvelopeShape& shape);

}  // namespace envelopefiles
