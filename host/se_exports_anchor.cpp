// Compiled into each deliverable's shared library so that it has a source of its own; the module's
// code and its two exports come from the module's static library.
