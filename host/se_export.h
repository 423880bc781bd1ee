// Marks the two functions every deliverable exports, with C linkage and default visibility.
#pragma once

#include "se_abi.h"

#if defined(_WIN32)
#define SE_EXPORT extern "C" __declspec(dllexport)
#else
#define SE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
