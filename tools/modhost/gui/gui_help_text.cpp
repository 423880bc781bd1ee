// The help of modhost gui, kept in step with docs/modhost.md.
#include "help_text.h"

// Holds the text of modhost gui's help as one constant string: usage, script events, window mode,
// what happens to pins and dialogs, then the options with their defaults in parentheses. It is a
// raw string literal, so line breaks, indentation and backslashes reach the reader exactly as
// typed, and the text ends with a newline. A closing parenthesis directly followed by a double
// quote would end the literal early, so that pair must not occur in the text. Nothing here is
// computed: a default or limit changed in the option parsing has to be changed here by hand.
const char* const guiHelp =
    R"(Usage: modhost gui LIB [--size WxH] [--script FILE] [--trace FILE]
                   [--set PIN=VALUE]... [-o OUT.wav] [--restore] [--rate HZ] [--block N]
                   [--files DIR] [--tempo BPM]
                   [--window [--display NAME] [--parent WINDOW]]
                   [--take FILE] [--take-hold S] [--take-release S]

Makes both objects of one instance (audio, then GUI), writes every pin's
starting value, activates the audio object (its messages reach the GUI
object), sends the audio object one pin-state event per input, opens the
editor (GuiOpen index 0, or 1 with --restore) and runs the script, one event a
line ('#' starts a comment):

  down X Y [KEYS]    GuiMouseDown at panel pixel (X, Y); KEYS: left, right,
  move X Y [KEYS]    shift, ctrl joined by '+' (as in left+shift)
  up X Y [KEYS]
  pin PIN=VALUE      the host changes a pin: the audio object gets it when it
                     carries the pin, the GUI object a GuiPinChange when it is
                     one of its own
  paint FILE.png     GuiPaint on a fresh WxH picture, written as PNG
  render N           run the audio object N samples on, appended to OUT.wav
  print PIN          print the pin's value (or text) as NAME=VALUE
  dialog PATH        answers the next file dialog the module opens with PATH
  dialog cancel      (relative to the current folder), or cancels it; answers
                     are taken in order
  take [FILE.wav]    a take: Gate on for --take-hold seconds, off for
                     --take-release, every audio output into FILE (or the
                     --take file), written at once
  undo, redo         steps back or forward through the editor's shapes: each
                     mouse release or button release that changed them is a
                     step, restored pin by pin as the host restores a patch
  close              ends the session (the rest of the script is skipped)

With --window the panel then opens in an X11 window (at --size, else at the
size the GUI object asks for) and the session runs until it is closed: the
mouse drives the GUI object (left and right button, Shift and Ctrl as key
bits), the panel follows the window's size, the r key makes a take, Ctrl+Z
undoes and Ctrl+Shift+Z or Ctrl+Y redoes, and each
line on standard input (unless the script came from there) is run as an
event when it arrives. Without a reachable display it fails with status 2.

A pin the GUI object sets is stored, copied to the audio object with a
pin-state event when the audio object carries it (flags 0x400 and 0x8000),
and reported back to the GUI object as GuiPinChange before the set returns.

A dialog with no scripted answer left asks on the terminal when standard input
is one (and the script does not come from it); otherwise it is cancelled, with
a note. Message boxes are printed on standard output, caption and text, and
answered with their first button. The module's file dialogs, message boxes
and their answers are traced.

Options:
  --size WxH         the panel, 1 to 16384 pixels a side (400x200)
  --script FILE      the events; '-' reads them from standard input
  -o, --output FILE  the WAV that render events append to
  --trace FILE       one line per call, the GUI object's marked 'gui' and its
                     drawing calls 'draw' (see docs/modhost.md)
  --set PIN=VALUE    a pin's starting value instead of its default text; GUI
                     pins included
  --restore          open the editor as restored (GuiOpen index 1)
  --rate HZ          sample rate (44100)
  --block N          block size (1024)
  --tempo BPM        tempo in the time-information answer (120)
  --window           open the panel in an X11 window after the script
  --display NAME     the X display for the window ($DISPLAY)
  --parent WINDOW    open the panel inside that X window (0x... or decimal), as
                     a plug-in host embeds a UI
  --take FILE        where takes go when their event names no file (take.wav)
  --take-hold S      seconds a take holds the gate on (1)
  --take-release S   seconds a take runs on after the gate falls (1)
  --files DIR        the current folder: relative dialog answers and the
                     names PinFilePath answers resolve against it (an open
                     dialog without the keep-folder flag moves it to the
                     chosen file's folder)

Pictures, WAV and trace are written only when the whole script has run.
)";
