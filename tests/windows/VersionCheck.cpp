// Reads back a program's identity as Windows shows it: VersionCheck PROGRAM EXPECTED_DESCRIPTION.
// Exit 0 when its version resource names it EXPECTED_DESCRIPTION (file description and product
// name), carries a version, and the program holds its windows' icon (IDI_ICON1); 1 otherwise, saying what it found.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring value(const std::vector<char>& block, const wchar_t* name) {
    struct Translation {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &size) ||
        size < sizeof(Translation)) {
        return {};
    }
    wchar_t query[128];
    swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
             translations[0].codePage, name);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&text), &size)) return {};
    return std::wstring(text, size > 0 ? size - 1 : 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoW(argv[1], 0, size, block.data())) {
        std::fwprintf(stderr, L"%ls: no version resource\n", argv[1]);
        return 1;
    }
    const std::wstring description = value(block, L"FileDescription");
    const std::wstring product = value(block, L"ProductName");
    const std::wstring version = value(block, L"ProductVersion");
    HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Resource type 14: RT_GROUP_ICON, under the name Qt takes for every window's title bar and
    // taskbar button.
    const bool icon = module && FindResourceW(module, L"IDI_ICON1", MAKEINTRESOURCEW(14));
    if (module) FreeLibrary(module);
    const bool ok = description == argv[2] && product == argv[2] && !version.empty() && icon;
    if (!ok) {
        std::fwprintf(stderr, L"%ls: description \"%ls\", product \"%ls\", version \"%ls\", icon %d\n",
                      argv[1], description.c_str(), product.c_str(), version.c_str(), icon ? 1 : 0);
    }
    return ok ? 0 : 1;
}
