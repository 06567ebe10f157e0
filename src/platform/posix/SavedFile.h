#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Files.h"
#include "platform/posix/PosixText.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

// A file this program writes again and again (command files, gbak's log), saved as a whole:
// written under a new name beside its own, which takes the name in one step on commit(). A
// reader sees the previous file or the new one, never half of one; nothing planted at the name
// (a link, a second name of another account's file, a FIFO) is ever opened or written through.
// Dropped unless committed. win32/SavedFile.h is the same for Windows.
class SavedFile {
public:
    explicit SavedFile(std::u16string path) : path_(std::move(path)) {}
    ~SavedFile() { drop(); }
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    // Makes the new file, which only this account may read. 0 or the errno.
    int create() {
        removeSavesOfEndedRuns(path_);
        const auto native = toUtf8(savedFilePrefix(path_));
        if (!native) return EILSEQ;
        std::string name = *native + "XXXXXX";
        file_ = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
        if (!file_.valid()) return errno;
        beside_ = std::move(name);
        return 0;
    }
    bool valid() const { return file_.valid(); }
    int get() const { return file_.get(); }
    // Closes the file and gives it the name. 0 or the errno (the new file is gone then).
    int commit() {
        if (beside_.empty()) return EBADF;
        int error = ::close(file_.release()) == 0 ? 0 : errno;
        if (error == 0 && ::rename(beside_.c_str(), nativePath(path_).c_str()) == 0) {
            beside_.clear();
            return 0;
        }
        if (error == 0) error = errno;
        drop();
        return error;
    }
    void drop() {
        file_.reset();
        if (!beside_.empty()) ::unlink(beside_.c_str());
        beside_.clear();
    }

private:
    std::u16string path_;
    std::string beside_;
    UniqueFd file_;
};

}  // namespace platform
