// The canvas a host paints panels on: cairo with the portable drawing table, or on Windows a GDI memory
// context for the module's Win32 backend.
#pragma once

#if defined(_WIN32)
#include "gdi_canvas.h"
using PanelCanvas = GdiCanvas;
#else
#include "cairo_canvas.h"
using PanelCanvas = CairoCanvas;
#endif
