/* Compiles the ABI header as C11 with pedantic warnings: a host written in C must be able to use it. */
#include "se_abi.h"

#include <stddef.h>

_Static_assert(SE_FOURCC('o', 'p', 'e', 'n') == 0x6E65706Fu, "ids pack the first character lowest");
_Static_assert(SE_TIME_INFO_TEMPO_OFFSET == 32, "tempo offset");
_Static_assert(offsetof(SEPlug, magic) == 0, "magic first");
_Static_assert(SE_PIN_IN_AUDIO_ARRAY(0x8500) && !SE_PIN_IN_AUDIO_ARRAY(0x10500) && SE_PIN_IN_AUDIO_ARRAY(0),
               "pin array rule");

int abiCheckKinds(void) { return SE_KIND_LIST + SE_KIND_TEXT + SE_KIND_BOOL + SE_KIND_AUDIO + SE_KIND_FLOAT + SE_KIND_INT; }
