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
        // Another job or process of this program replacing the same name (two restores at once
        // writing their record) holds the name for that moment, and the replace is refused
        // (code 5 or 32): it is tried again for a while before it counts as a failure.
        for (int attempt = 0; error == 0; ++attempt) {
            if (MoveFileExW(wide(beside_), wide(path_),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                beside_.clear();
                return 0;
            }
            const DWORD refused = GetLastError();
            if ((refused != ERROR_ACCESS_DENIED && refused != ERROR_SHARING_VIOLATION) ||
                attempt >= kReplaceAttempts) {
                error = static_cast<int>(refused);
                break;
            }
            Sleep(kReplaceRetryMs);
        }
        drop();
        return error;
    }
    void drop() {
        file_.reset();
        if (!beside_.empty()) DeleteFileW(wide(beside_));
        beside_.clear();
    }

private:
    // Two seconds in all.
    static constexpr int kReplaceAttempts = 100;
    static constexpr DWORD kReplaceRetryMs = 20;

    static std::u16string toU16(const std::wstring& text) {
        return std::u16string(text.begin(), text.end());
    }

    std::u16string path_;
    std::u16string beside_;
    UniqueHandle file_;
};

}  // namespace platform
