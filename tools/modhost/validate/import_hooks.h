// validate's counters on Windows, installed in a loaded module's import table (import_hooks_win32.cpp).
#pragma once

namespace importhooks {

// Points the module's import entries for counted functions at the counting ones; the entries patched, or
// -1 when `module` (an HMODULE) is not an image.
int install(void* module);

}  // namespace importhooks
