// What the system-call hooks call: kept free of every C library header, because the hooks define the
// library's functions themselves.
#pragma once

void noteSystemCall(const char* name);
void noteWait(const char* name);
