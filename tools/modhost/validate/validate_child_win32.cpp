// A check in a child modhost.exe: CreateProcess of modhost itself, an inherited pipe for the verdict,
// a wait with the check's budget and TerminateProcess past it, and the exception code of a crash.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "validate_child.h"
#include "validate_in_process.h"
#include "wide_text.h"

namespace {

// Longer verdicts are cut, so that a child never waits on a full pipe.
constexpr size_t longestVerdict = 3000;

// One argument as the C runtime's parser reads it back: quoted, with backslashes before a quote doubled.
std::string quoted(const std::string& argument) {
    // Backslashes are only counted as they come, because how many to write depends on the
    // character after them.
    std::string text = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n+1, the odd one escaping the quote; before any
        // other character they stay n. So a\"b gets three backslashes ahead of its quote, while
        // a\b keeps its one.
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

std::string exceptionName(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
            return "access violation";
        case EXCEPTION_STACK_OVERFLOW:
            return "stack overflow";
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            return "integer division by zero";
        case EXCEPTION_ILLEGAL_INSTRUCTION:
            return "illegal instruction";
        case EXCEPTION_BREAKPOINT:
            return "breakpoint";
        case EXCEPTION_IN_PAGE_ERROR:
            return "in-page error";
        case 0xC0000409:
            return "stack buffer overrun";
        default: {
            char text[32];
            std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
            return text;
        }
    }
}

// Error codes of the system have both top bits set, as 0xC0000005 for an access violation. A
// breakpoint is 0x80000003, with the top bit alone, so it is named separately. The statuses 0 and
// 1 of a served check match neither.
bool isExceptionCode(DWORD code) {
    return (code & 0xC0000000u) == 0xC0000000u || code == EXCEPTION_BREAKPOINT;
}

// What the pipe holds now, without waiting.
void drain(HANDLE pipe, std::string& verdict) {
    DWORD available = 0;
    // Peeking leaves the bytes in the pipe and returns at once. The read then asks for no more
    // than is there, so it cannot block while the child is still running.
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) != 0 && available > 0) {
        char chunk[4096];
        DWORD read = 0;
        if (ReadFile(pipe, chunk, std::min<DWORD>(available, sizeof chunk), &read, nullptr) == 0 || read == 0)
            return;
        verdict.append(chunk, read);
    }
}

// A crash anywhere in the child ends it with the exception's code, with no debugger and no error box.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS* exception) {
    endChild(exception->ExceptionRecord->ExceptionCode);
}

}  // namespace

std::string makeCheckFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // Creating a directory fails when the name is taken, so a returned folder is new. Only that
    // error moves on to the next number; any other gives up at once.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = "modhost-validate-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(GetTickCount64() % 1000000) + "-" + std::to_string(attempt);
        const std::string path = textOf(base / name);
        if (CreateDirectoryW(widened(path).c_str(), nullptr) != 0) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

CheckOutcome runCheckInChild(const std::vector<std::string>& arguments, int timeoutSeconds,
                             uint32_t* exitCode) {
    const auto start = std::chrono::steady_clock::now();
    CheckOutcome outcome;
    wchar_t self[MAX_PATH * 4];
    const DWORD selfLength = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    // A path too long for the buffer is cut and reported with the buffer's full size, hence the
    // test for >= as well as for 0.
    if (selfLength == 0 || selfLength >= MAX_PATH * 4 || CreatePipe(&reading, &writing, &inherited, 0) == 0) {
        outcome.detail = "cannot make a pipe for the check";
        return outcome;
    }
    // Both ends were made inheritable; the child is to get the writing one only.
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    std::string commandLine = quoted(utf8Of(self));
    for (const std::string& argument : arguments) commandLine += " " + quoted(argument);
    // An inherited handle has the same value in the child, so its number is enough to find the
    // pipe there.
    commandLine += " --child-verdict " + std::to_string(reinterpret_cast<uintptr_t>(writing));
    std::fflush(nullptr);
    // CreateProcessW may write into its command line, so it gets a buffer of its own.
    std::wstring wideCommandLine = widened(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(self, wideCommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &child);
    CloseHandle(writing);
    if (started == 0) {
        CloseHandle(reading);
        outcome.detail = "cannot start a child process for the check";
        return outcome;
    }
    CloseHandle(child.hThread);
    const auto deadline = start + std::chrono::seconds(timeoutSeconds);
    std::string verdict;
    bool killed = false;
    // Short waits of 20 ms let the pipe be emptied while the child runs, and the budget be checked
    // between them.
    while (WaitForSingleObject(child.hProcess, 20) == WAIT_TIMEOUT) {
        drain(reading, verdict);
        if (std::chrono::steady_clock::now() >= deadline) {
            TerminateProcess(child.hProcess, 1);
            // Termination is only requested above. The process must be gone before its status is
            // read and before the caller removes the check's folder.
            WaitForSingleObject(child.hProcess, INFINITE);
            killed = true;
            break;
        }
    }
    // Picks up what was written after the last round; the bytes outlive the child that wrote them.
    drain(reading, verdict);
    CloseHandle(reading);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    if (exitCode != nullptr) *exitCode = status;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Timeout comes first because a killed child's status is 1, which would read as an ordinary
    // failure. A crash then outranks any text in the pipe, and a pass needs both status 0 and no
    // text.
    if (killed) {
        outcome.timedOut = true;
        outcome.detail = "did not finish within " + std::to_string(timeoutSeconds) + " s";
        return outcome;
    }
    if (isExceptionCode(status)) {
        outcome.detail = "crashed (" + exceptionName(status) + ")";
        return outcome;
    }
    if (status == 0 && verdict.empty()) {
        outcome.passed = true;
        return outcome;
    }
    outcome.detail = !verdict.empty() ? verdict : "exited with status " + std::to_string(status);
    return outcome;
}

void endChild(uint32_t status) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), status);
    ExitProcess(status);  // not reached
}

// Must run before the module is loaded, so that a crash while loading is covered too.
void prepareChild() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnCrash);
}

void serveCheckInChild(const std::function<std::string()>& body, const std::string& folder,
                       uintptr_t verdictHandle) {
    const CheckOutcome outcome = runCheckInProcess(body, folder);
    std::string verdict = outcome.passed ? std::string() : outcome.detail.substr(0, longestVerdict);
    // An empty verdict stands for a pass, so a failure without detail gets words; the parent could
    // otherwise report only the status.
    if (!outcome.passed && verdict.empty()) verdict = "failed without saying why";
    const HANDLE pipe = reinterpret_cast<HANDLE>(verdictHandle);
    DWORD written = 0;
    if (!verdict.empty())
        WriteFile(pipe, verdict.data(), static_cast<DWORD>(verdict.size()), &written, nullptr);
    CloseHandle(pipe);
    endChild(outcome.passed ? 0 : 1);
}
