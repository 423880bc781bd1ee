// The common-dialog and message-box functions the Win32 dialog backend calls. They are the system's own
// unless a test puts its own in their place: a modal window cannot be answered without a person.
#pragma once

#include <windows.h>
// The common dialogs need the types windows.h declares first.
#include <commdlg.h>

namespace platform {

struct Win32DialogCalls {
    BOOL(WINAPI* getOpenFileName)(LPOPENFILENAMEA dialog) = ::GetOpenFileNameA;
    BOOL(WINAPI* getSaveFileName)(LPOPENFILENAMEA dialog) = ::GetSaveFileNameA;
    DWORD(WINAPI* commDlgExtendedError)() = ::CommDlgExtendedError;
    int(WINAPI* messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT style) = ::MessageBoxA;
};

// The calls in use; a test may replace any of them and must put the old ones back.
Win32DialogCalls& win32DialogCalls();

}  // namespace platform
