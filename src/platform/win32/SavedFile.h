#pragma once

#include <windows.h>

#include <string>

#include "platform/Files.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WinText.h"

namespace platform {

// A file this program writes again and again (command files, gbak's log), saved as a whole:
// written under a new name beside its own, which takes the name in one step on commit(). A
// reader sees the previous file or the new one, never half of one; nothing planted at the name
// (a link, a second name of another account's file) is ever opened or written through. Dropped
// unless committed. posix/SavedFile.h is the same for POSIX.
class SavedFile {
public:
    explicit SavedFile(std::u16string path) : path_(std::move(path)) {}
    ~SavedFile() { drop(); }
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    // Makes the new file, shared for reading only. 0 or the system's code.
    int create() {
        // A name of this process's own; those a killed run left go first.
        removeSavesOfEndedRuns(path_);
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            const std::u16string name =
                savedFilePrefix(path_) + toU16(std::to_wstring(GetTickCount() + attempt));
            file_ = UniqueHandle(CreateFileW(wide(name), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file_.valid()) {
                beside_ = name;
                return 0;
            }
            if (GetLastError() != ERROR_FILE_EXISTS) return static_cast<int>(GetLastError());
        }
        return ERROR_FILE_EXISTS;
    }
    bool valid() const { return file_.valid(); }
    HANDLE get() const { return file_.get(); }
    // Closes the file and gives it the name. 0 or the system's code (the new file is gone then).
    int commit() {
        if (beside_.empty()) return ERROR_INVALID_HANDLE;
        int error = CloseHandle(file_.release()) ? 0 : static_cast<int>(GetLastError());
        if (error == 0 &&
            MoveFileExW(wide(beside_), wide(path_), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            beside_.clear();
            return 0;
        }
        if (error == 0) error = static_cast<int>(GetLastError());
        drop();
        return error;
    }
    void drop() {
        file_.reset();
        if (!beside_.empty()) DeleteFileW(wide(beside_));
        beside_.clear();
    }

private:
    static std::u16string toU16(const std::wstring& text) {
        return std::u16string(text.begin(), text.end());
    }

    std::u16string path_;
    std::u16string beside_;
    UniqueHandle file_;
};

}  // namespace platform
