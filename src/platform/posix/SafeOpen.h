#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/posix/UniqueFd.h"

namespace platform {

// Opens a file this program writes again and again (command files, gbak's log) for writing,
// without cutting it yet. It is created when missing; a link planted at its name is refused
// (O_NOFOLLOW), and so is a file that has a second name (a hard link another account made to one
// of its own files) or is not a plain file. Returns 0 or the system's code.
inline int openForRewrite(const std::string& path, UniqueFd& fd) {
    // O_NONBLOCK: a FIFO at the name must not hang the program (it is refused below).
    fd = UniqueFd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd && errno == ENOENT) {
        fd = UniqueFd(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    }
    if (!fd) return errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    if (info.st_nlink != 1) return EMLINK;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
    return 0;
}

}  // namespace platform
