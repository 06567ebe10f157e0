/*
 * Builds the ordered list of folders in which Firebird's tools may lie. Folders come from the
 * registry first, then from versioned folders under the program-files folders, then from PATH, and
 * the order found is the order returned. Installations add two folders each, PATH entries one.
 * Nothing here checks that a tool exists in a folder, and a folder reached by two routes is listed
 * twice. A source that cannot be read yields an empty string or list and is passed over.
 */
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/FirebirdTools.h"
#include "platform/win32/WinText.h"

namespace platform {
namespace {

std::u16string withSeparator(std::u16string folder) {
    if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder.push_back(u'\\');
    return folder;
}

// True for a drive with a separator or a double separator, with at least three characters: "C:\"
// and "\\srv" pass, while "C:", "C:tools" and "\tools" depend on a current drive or folder and
// fail.
bool isAbsolute(const std::u16string& folder) {
    const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    return folder.size() >= 3 && ((folder[1] == u':' && separator(folder[2])) ||
                                  (separator(folder[0]) && separator(folder[1])));
}

std::u16string environment(const wchar_t* name) {
    // The size asked for counts the terminating zero, the length copied does not: for "C:\" n is 4
    // and m is 3. So m >= n means that the value grew between the two calls, and it is then
    // treated as unset.
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::vector<wchar_t> buffer(n);
    const DWORD m = GetEnvironmentVariableW(name, buffer.data(), n);
    return m == 0 || m >= n ? std::u16string() : fromWide(buffer.data(), m);
}

// The folder Firebird's installer registered, in one view of the registry (a 32-bit Firebird
// on 64-bit Windows registers in the 32-bit one).
std::u16string registeredFolder(REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances",
                      0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    std::u16string folder;
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = 0;
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LONG status = RegQueryValueExW(key, L"DefaultInstance", nullptr, &type,
                                             reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (status == ERROR_MORE_DATA) {
            // On ERROR_MORE_DATA bytes holds the size needed: 600 bytes give 300 characters and
            // one spare. The value may grow again before the next read, hence the loop, and three
            // failed attempts leave the folder empty.
            buffer.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // A registry string need not end in a zero.
            size_t n = bytes / sizeof(wchar_t);
            while (n > 0 && buffer[n - 1] == L'\0') --n;
            folder = fromWide(buffer.data(), n);
            if (type == REG_EXPAND_SZ) {
                const DWORD size = ExpandEnvironmentStringsW(wide(folder), nullptr, 0);
                std::vector<wchar_t> expanded(size + 1);
                const DWORD m = ExpandEnvironmentStringsW(wide(folder), expanded.data(), size + 1);
                folder = m == 0 || m > size + 1 ? std::u16string() : fromWide(expanded.data());
            }
        }
        break;
    }
    RegCloseKey(key);
    // Callers append names directly, so a folder leaves here either empty or absolute with a
    // separator at its end.
    return isAbsolute(folder) ? withSeparator(folder) : std::u16string();
}

// Firebird_<major>_<minor> folders of a program-files folder, newest first.
std::vector<std::u16string> defaultFolders(const std::u16string& programFiles) {
    const std::u16string parent = withSeparator(programFiles) + u"Firebird\\";
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW(wide(parent + u"Firebird_*"), &entry);
    if (find == INVALID_HANDLE_VALUE) return {};
    // FindFirstFileW has already filled the first entry, so it is examined before the next is
    // asked for.
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.push_back(fromWide(entry.cFileName));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    std::vector<std::u16string> folders;
    for (const std::u16string& name : newestFirst(names)) folders.push_back(parent + name + u"\\");
    return folders;
}

}  // namespace

std::vector<std::u16string> firebirdToolFolders() {
    std::vector<std::u16string> folders;
    // Firebird 3 and newer keep their tools in the installation folder, 2.5 and older in bin\.
    const auto installation = [&folders](const std::u16string& folder) {
        folders.push_back(folder);
        folders.push_back(folder + u"bin\\");
    };
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        if (const std::u16string folder = registeredFolder(view); !folder.empty()) {
            installation(folder);
        }
    }
    // The 64-bit program files first (ProgramW6432 names it also to a 32-bit process).
    for (const wchar_t* name : {L"ProgramW6432", L"ProgramFiles", L"ProgramFiles(x86)"}) {
        const std::u16string programFiles = environment(name);
        if (!isAbsolute(programFiles)) continue;
        for (const std::u16string& folder : defaultFolders(programFiles)) installation(folder);
    }
    const std::u16string searchPath = environment(L"PATH");
    size_t start = 0;
    // An end of npos becomes the size, so the last entry needs no semicolon after it. For
    // "C:\a;D:\b" start goes 0, 5, 10, and 10 exceeds the size of 9. Empty and relative entries
    // fall out at isAbsolute.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(u';', start);
        if (end == std::u16string::npos) end = searchPath.size();
        std::u16string folder = searchPath.substr(start, end - start);
        // cmd.exe takes "quoted" entries too.
        folder.erase(std::remove(folder.begin(), folder.end(), u'"'), folder.end());
        if (isAbsolute(folder)) folders.push_back(withSeparator(folder));
        start = end + 1;
    }
    return folders;
}

std::u16string databaseServerAccount() { return {}; }

}  // namespace platform
