// The read-only folder of validate's GUI checks on Windows: the read-only attribute, and a security
// descriptor that denies everyone the adding of files and folders (the attribute alone does not stop
// them in a folder). Whether it holds is tried with a file: wine keeps neither for root, for instance.
#include <windows.h>

#include "validate_read_only.h"
#include "wide_text.h"

namespace readonlyfolder {

namespace {

std::string pathIn(const std::string& folder) {
    return folder + "\\" + name;
}

// Everyone may read and list the folder but not add to it.
constexpr const char* deniedAdding = "D:(D;OICI;0x6;;;WD)(A;OICI;GA;;;WD)";

bool setDescriptor(const std::string& path, const char* text) {
    using Convert = BOOL(WINAPI*)(LPCSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
    const HMODULE advapi = LoadLibraryA("advapi32.dll");
    const auto convert = advapi == nullptr
                             ? nullptr
                             : reinterpret_cast<Convert>(reinterpret_cast<void*>(GetProcAddress(
                                   advapi, "ConvertStringSecurityDescriptorToSecurityDescriptorA")));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (convert == nullptr || convert(text, 1, &descriptor, nullptr) == 0) return false;
    const BOOL set = SetFileSecurityW(widened(path).c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return set != 0;
}

}  // namespace

bool make(const std::string& folder) {
    const std::string path = pathIn(folder);
    if (CreateDirectoryW(widened(path).c_str(), nullptr) == 0) return false;
    setDescriptor(path, deniedAdding);
    SetFileAttributesW(widened(path).c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string probe = path + "\\probe";
    const HANDLE file = CreateFileW(widened(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    CloseHandle(file);
    DeleteFileW(widened(probe).c_str());
    return false;
}

void release(const std::string& folder) {
    const std::string path = pathIn(folder);
    if (GetFileAttributesW(widened(path).c_str()) == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(widened(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    setDescriptor(path, "D:(A;OICI;GA;;;WD)");
}

}  // namespace readonlyfolder
