#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Text.h"
#include "platform/posix/PosixText.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

std::optional<std::string> readFile(const std::u16string& path, std::size_t maxBytes) {
    const auto native = toUtf8(path);
    if (!native) return std::nullopt;
    UniqueFd fd(open(native->c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    struct stat info {};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<std::size_t>(info.st_size) > maxBytes) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > maxBytes) return std::nullopt;
    }
    return bytes;
}

bool fileExists(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    return native && stat(native->c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool directoryExists(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    return native && stat(native->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRunnableFile(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    return native && stat(native->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(native->c_str(), X_OK) == 0;
}

bool fileInUse(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native) return false;
    // O_NONBLOCK: a FIFO under the database's name must not hang the probe.
    UniqueFd fd(open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return false;
    // The same test the delete command makes; the lock goes with the descriptor.
    return flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool sameFileName(std::u16string_view a, std::u16string_view b) { return a == b; }

namespace {

int copyContents(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return errno;
            done += w;
        }
    }
}

}  // namespace

int copyFileReplacing(const std::u16string& from, const std::u16string& to) {
    const auto source = toUtf8(from);
    const auto target = toUtf8(to);
    if (!source || !target) return EILSEQ;
    UniqueFd in(open(source->c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return errno;
    struct stat info {};
    if (fstat(in.get(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    // Copy beside the target and rename over it, so that a copy that fails half-way leaves the
    // earlier copy as it was.
    const std::string temporary = *target + ".obnova-tmp";
    UniqueFd out(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777));
    if (!out) return errno;
    int error = copyContents(in.get(), out.get());
    if (error == 0 && fsync(out.get()) != 0) error = errno;
    if (close(out.release()) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), target->c_str()) != 0) error = errno;
    if (error != 0) unlink(temporary.c_str());
    return error;
}

int replaceFile(const std::u16string& from, const std::u16string& to) {
    const auto source = toUtf8(from);
    const auto target = toUtf8(to);
    if (!source || !target) return EILSEQ;
    return rename(source->c_str(), target->c_str()) == 0 ? 0 : errno;
}

int removeFile(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native) return EILSEQ;
    return unlink(native->c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

int createDirectory(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native) return EILSEQ;
    return mkdir(native->c_str(), 0777) == 0 ? 0 : errno;
}

namespace {

bool endsWithIgnoringCase(std::u16string_view name, std::u16string_view suffix) {
    return name.size() >= suffix.size() &&
           equalsIgnoringAsciiCase(name.substr(name.size() - suffix.size()), suffix);
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

std::vector<std::u16string> listEntries(const std::u16string& folder, std::u16string_view suffix) {
    const std::string native = nativePath(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(native.c_str()));
    if (!dir) throw OsError(errno, u"Nelze přečíst složku " + folder);
    std::vector<std::u16string> entries;
    for (;;) {
        // Only readdir's own failure counts; a failed fstatat below must not be taken for it.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;  // hidden, and "." / ".."
        const std::u16string wide = fromUtf8Lossy(name);
        if (!endsWithIgnoringCase(wide, suffix)) continue;
        struct stat info {};
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, 0) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            entries.push_back(u"[" + wide + u"]");
        } else if (S_ISREG(info.st_mode)) {
            entries.push_back(wide);
        }
    }
    if (errno != 0) throw OsError(errno, u"Nelze přečíst složku " + folder);
    std::sort(entries.begin(), entries.end(), listingLess);
    return entries;
}

}  // namespace platform
