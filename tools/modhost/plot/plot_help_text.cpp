// The help of modhost plot, kept in step with docs/modhost.md.
#include "help_text.h"

// Holds the help of the plot command, whose figures and defaults are typed by hand and tied to the
// code by nothing the compiler checks. The default width of 910, for instance, is the 70 of
// leftAxis, the 820 of defaultTimeWidth and the 20 of rightMargin added up in plotLayout(), and
// the "channel 0" names are made in runPlotCommand(). A change to any of these has to be repeated
// in this text.
const char* const plotHelp =
    R"(Usage: modhost plot FILE -o OUT.png [--xy X,Y] [--names A,B,...] [--size WxH]
                   [--title TEXT]

Draws every channel of an audio file (anything libsndfile reads: WAV, FLAC,
AIFF, ...) over time as a PNG: one strip a channel, a time axis in seconds and a
value axis each. Long files keep their peaks (each pixel column shows the lowest
and highest sample in it); short ones show every sample as a step. With an X/Y
pair a square figure beside the strips draws the first channel across and the
second up, as on an X/Y scope; a dot marks where it starts. FILE "-" reads the
audio file from standard input.

Options:
  -o, --output FILE   the picture to write (required; a .png name)
  --xy X,Y            draw channel X against channel Y (numbered from 0)
  --names A,B,...     a name for each channel, in order (default "channel 0",
                      ...); names "X ..." and "Y ..." with the same rest (as
                      Miravent's "X Out" and "Y Out") make the X/Y figure
                      without --xy
  --size WxH          the whole picture in pixels (default: 910 wide, 1370
                      with an X/Y figure; 140 pixels high a channel)
  --title TEXT        the heading (default: the file's name, or "standard
                      input", with its rate and length)

render writes the same picture of what it renders with --plot FILE.png, its
channels named after the module's output pins.
)";
