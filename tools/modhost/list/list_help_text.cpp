// The help of modhost list, kept in step with docs/modhost.md.
#include "help_text.h"

// Holds the help of the list command as one raw string literal, so blanks, quotes and line breaks
// are printed exactly as typed here. Including help_text.h matters: its extern declaration gives
// this constant external linkage, without which a const at namespace scope would be invisible to
// the code that prints it.
const char* const listHelp =
    R"(Usage: modhost list [DIR...] [--json]

Lists the modules (*.so deliverables) in the folders given, then in the folders
of MODHOST_PATH (separated by ':'), then beside modhost (its own folder,
../plugins in a build tree, ../lib/modhost in an installation): name, the
object kinds it makes (audio, gui) and its file. Files that are no deliverable
are skipped with a note; a MODHOST_PATH folder that cannot be read is noted and
skipped, a DIR given here that cannot be read is an error.

Every command takes a module by name from these folders as well as by file:
'modhost info Korvelle' loads the first Korvelle.so found (an exact name first,
else one that matches ignoring case). A name that is a file in the current
folder, or that holds a '/', is always taken as that file.

Options:
  --json   one JSON array instead: [{"name", "identifier", "kinds": [1, 2],
           "file", "from": "given"|"MODHOST_PATH"|"beside modhost"}]
)";
