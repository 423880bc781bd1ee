// The help of modhost validate, kept in step with docs/modhost.md.
#include "help_text.h"

// Holds the whole help as one raw string literal, so quotes and columns appear as typed; a closing
// parenthesis directly followed by a double quote would end it early. Its figures restate
// constants kept in the checks and must change with them: the 220 paints are repeatedPaints' 20
// warm-up paints plus two runs of 100, and the make-and-dispose count is the first loop of
// checkLifeCycle. A const pointer at namespace scope is private to its source file unless declared
// extern beforehand, so other files can link to it only through such a declaration in the included
// header.
const char* const validateHelp =
    R"(Usage: modhost validate LIB... [--seed N] [--rates LIST] [--blocks LIST]
                               [--repeat N] [--timeout S] [--only PATTERN]
                               [--exclude PATTERN] [--list] [--quiet]
                               [--in-process] [--json]

Runs every check on each object kind the library makes, each in a child process
of its own (a crash or hang fails that check), one line per check ('pass' or
'FAIL' with the reason), then PASS or FAIL. With several libraries each gets a
'== LIB' heading and its own PASS or FAIL, and a last line counts the modules
that failed. Exit status 0 when every check passed, 1 otherwise, 2 for bad
arguments.

Checks:
  audio description   getModuleProperties 0 to 3, DescribePin past the last
                      pin, unique names, valid kinds and flags, readable defaults
  audio life cycle    make and dispose 100 times, activate twice, dispose
                      without activate, rate and block changes in between; no
                      memory that grows with every instance's life
  audio processing    per rate and block: silent, constant, noise and streaming
                      inputs under random pin events at random offsets; every
                      output sample written unless announced constant, nothing
                      non-finite, no change of an output announced constant
                      (unless announced again within a block), AllowSuspend
                      only once outputs are constant and still (every other
                      suspension is not honoured and the outputs must hold),
                      no allocator, lock, system call (file, device, network,
                      process) or sleep or wait inside the process routine,
                      no write past a buffer or read past an input (guard
                      samples), at most 256 KiB of stack a call, no routine
                      slower than real time; then a fresh instance without
                      events (inputs at 1, then 0): no denormal output
  gui open and paint  open with flag 0 and 1, paint from 1x1 to 2000x1200, then
                      220 paints of one panel: no drawing object left alive
                      after a paint, no memory that grows with every paint
  gui mouse and pins  random mouse events with every key combination, random
                      pin changes and button releases; file dialogs answered
                      at random: cancel, a file in the check's folder, one in
                      a read-only or a missing folder, a path longer than any
                      buffer; then drags from a grid over the panel, painted
                      mid-drag; no drawing object left alive after its paints

Options:
  --seed N        first seed of the random events (1)
  --rates LIST    sample rates, comma-separated (8000,22050,44100,48000,96000,
                  192000)
  --blocks LIST   block sizes, comma-separated (1,2,3,64,333,1024,4096)
  --repeat N      run the processing and GUI event checks N times, with seeds
                  from --seed on: SEED, SEED+1, ... (1)
  --timeout S     seconds after which a check counts as hanging (each check's
                  own: 10 for the description, 30 for the life cycle and each
                  processing check, 60 for each GUI check); once one has hung,
                  every later check gets a quarter of its time (1 to 5 s)
  --only PATTERN  run only the checks whose names hold PATTERN, or match it as
                  a glob when it has * ? or [ ("rate 44100", "gui*")
  --exclude PATTERN
                  leave out the checks whose names hold PATTERN or match it
                  as a glob, after --only ("gui*", "block 4096")
  --list          print the names of the checks that would run; run none
  --quiet         print only the failed checks and the verdicts
  --in-process    run the checks in modhost's own process, one after another,
                  so that a debugger follows them (a crash then ends modhost;
                  no timeout)
  --json          one JSON object: {"library", "seed", "allocationCounting",
                  "checks": [{"name", "result", "detail", "seconds"}], "result"}
                  (an array of them for several libraries)

The random values come from the seed through modhost's own mapping of the
generator's words, so a seed runs the same checks on every platform.
)";
