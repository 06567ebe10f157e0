/*
 * Replaces a file's content as a whole: the bytes go into a SavedFile, and commit() moves it over
 * the path; a throw before that leaves the old file, as the destructor deletes the new one.
 */
#include <windows.h>

#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/SaveWhole.h"
#include "platform/win32/SavedFile.h"

namespace platform {

void saveWhole(const std::u16string& path, std::string_view bytes, bool) {
    const std::u16string action = u"Soubor nelze zapsat:";
    if (path.size() > maxPathLength()) throw OsError(ERROR_FILENAME_EXCED_RANGE, action, path);
    SavedFile file(path);
    if (const int error = file.create()) throw OsError(error, action, path);
    DWORD written = 0;
    // Empty bytes skip the write, and an empty file is committed.
    if (!bytes.empty() &&
        (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size())) {
        throw OsError(static_cast<int>(GetLastError()), action, path);
    }
    if (const int error = file.commit()) throw OsError(error, action, path);
}

}  // namespace platform
