#include <dirent.h>
#include <pwd.h>
#include <sys/acl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>
#include <chrono>
#include <memory>
#include <thread>
#include <type_traits>

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/StopToken.h"
#include "platform/Text.h"
#include "platform/posix/PosixText.h"
#include "platform/posix/SavedFile.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

std::optional<std::string> readFile(const std::u16string& path, std::size_t maxBytes) {
    const auto native = toUtf8(path);
    if (!native) return std::nullopt;
    // O_NONBLOCK: a FIFO planted at the name (beside a database, where another operator may
    // make names) opens at once instead of waiting for a writer, and is then refused.
    UniqueFd fd(open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return std::nullopt;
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

int appendToFile(const std::u16string& path, std::string_view bytes, bool forGroup) {
    const auto native = toUtf8(path);
    if (!native) return EILSEQ;
    const mode_t mode = forGroup ? 0664 : 0600;
    // O_NOFOLLOW: a link planted at the name is refused; O_NONBLOCK: a FIFO opens at once (or
    // not at all), and is then refused.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd fd(open(native->c_str(), kFlags | O_CREAT | O_EXCL, mode));
    const bool made = fd.valid();
    if (!made) {
        if (errno != EEXIST) return errno;
        fd = UniqueFd(open(native->c_str(), kFlags));
        if (!fd.valid()) return errno;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // A second name of another file: whoever made it chose what this write would change.
    if (info.st_nlink != 1) return EMLINK;
    // Made whatever the umask says: the group's operators append to it too.
    if (made && fchmod(fd.get(), mode) != 0) return errno;
    if (bytes.empty()) return 0;
    // One write: appends of other writers go before or after it, never into it.
    for (;;) {
        const ssize_t n = write(fd.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        return static_cast<size_t>(n) == bytes.size() ? 0 : ENOSPC;
    }
}

std::optional<std::string> readFileTail(const std::u16string& path, std::size_t maxBytes) {
    const auto native = toUtf8(path);
    if (!native) return std::nullopt;
    UniqueFd fd(open(native->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const auto size = static_cast<std::size_t>(info.st_size);
    const off_t from = static_cast<off_t>(size > maxBytes ? size - maxBytes : 0);
    std::string bytes;
    char buffer[65536];
    for (off_t at = from;;) {
        const ssize_t n = pread(fd.get(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        at += n;
        // What others append meanwhile is not waited for.
        if (bytes.size() >= maxBytes) break;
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

namespace {

bool ownedByUsOrTheAdministrator(const struct stat& info) {
    return info.st_uid == 0 || info.st_uid == geteuid();
}

// A folder on a program's way: nobody else can change its names, or it is sticky (anyone may add
// names, but only their owner changes them, and every name on the way is judged by its owner).
bool safeFolder(const struct stat& info) {
    return ownedByUsOrTheAdministrator(info) &&
           ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0);
}

std::vector<std::string> namesOf(std::string_view path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

}  // namespace

ProgramCheck checkProgram(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native || native->empty() || native->front() != '/') return {};
    const auto untrusted = [](const std::string& name) {
        return ProgramCheck{ProgramTrust::OthersMayChange, fromUtf8Lossy(name)};
    };
    // Walked name by name as the system resolves it, links included: each name is judged where
    // it stands, so that a link is judged by the folder that holds it as well as by where it
    // leads.
    struct stat info {};
    if (stat("/", &info) != 0) return {};
    if (!safeFolder(info)) return untrusted("/");
    std::string resolved;  // "" is the root
    std::vector<std::string> rest = namesOf(*native);
    std::reverse(rest.begin(), rest.end());
    int links = 0;
    while (!rest.empty()) {
        const std::string name = std::move(rest.back());
        rest.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            resolved.erase(resolved.empty() ? 0 : resolved.rfind('/'));
            continue;
        }
        const std::string candidate = resolved + "/" + name;
        if (lstat(candidate.c_str(), &info) != 0) return {};
        if (!ownedByUsOrTheAdministrator(info)) return untrusted(candidate);
        if (S_ISLNK(info.st_mode)) {
            if (++links > 40) return {};
            std::string target(PATH_MAX, '\0');
            const ssize_t n = readlink(candidate.c_str(), target.data(), target.size());
            if (n <= 0) return {};
            target.resize(static_cast<size_t>(n));
            if (target.front() == '/') resolved.clear();
            const std::vector<std::string> inner = namesOf(target);
            for (auto it = inner.rbegin(); it != inner.rend(); ++it) rest.push_back(*it);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (!safeFolder(info)) return untrusted(candidate);
            resolved = candidate;
            continue;
        }
        // The program: nothing may follow it on the way.
        if (!rest.empty() || !S_ISREG(info.st_mode)) return {};
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return untrusted(candidate);
        if (access(candidate.c_str(), X_OK) != 0) return {};
        return {ProgramTrust::Trusted, {}};
    }
    return {};
}

void shareWithGroup(const std::u16string& folder) {
    if (const auto native = toUtf8(folder)) chmod(native->c_str(), 02770);
}

bool isWritableFolder(const std::u16string& path) {
    const auto native = toUtf8(path);
    return native && access(native->c_str(), W_OK | X_OK) == 0;
}

int ensurePrivateFolder(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native || native->empty() || native->front() != '/') return EINVAL;
    std::string built;
    size_t start = 1;
    while (start <= native->size()) {
        size_t end = native->find('/', start);
        if (end == std::string::npos) end = native->size();
        if (end > start) {
            built += '/';
            built.append(*native, start, end - start);
            const bool last = native->find_first_not_of('/', end) == std::string::npos;
            if (mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return errno;
            struct stat info {};
            if (lstat(built.c_str(), &info) != 0) return errno;
            if (S_ISLNK(info.st_mode) && !last) {
                // A link above the folder (a home folder elsewhere) is the account's own
                // business; it is followed as the system would.
                if (stat(built.c_str(), &info) != 0) return errno;
            }
            if (!S_ISDIR(info.st_mode)) return ENOTDIR;
            if (last) {
                if (info.st_uid != geteuid()) return EPERM;
                if ((info.st_mode & 077) != 0 && chmod(built.c_str(), 0700) != 0) return errno;
            }
        }
        start = end + 1;
    }
    return 0;
}

int SecretFile::writeNewFile(const std::u16string& path, std::string_view bytes) {
    UniqueFd fd(open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     0600));
    if (!fd.valid()) return errno;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) return errno;
        if (n > 0) done += static_cast<size_t>(n);
    }
    return 0;
}

SecretFile::SecretFile(std::u16string_view secret) { create(secret); }

// Waits in a thread of its own for the first open of the file (inotify), or the limit, or the
// object's end.
struct SecretFile::Watch {
    UniqueFd events;
    UniqueFd wakeRead;
    UniqueFd wakeWrite;
    std::thread thread;
};

void SecretFile::removeOnceOpened(std::int64_t limitMs) {
    auto watch = std::make_unique<Watch>();
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) throw OsError(errno, u"Heslo pro Firebird nelze předat:", path_);
    watch->wakeRead = UniqueFd(wake[0]);
    watch->wakeWrite = UniqueFd(wake[1]);
    // Without inotify (a system that lacks it) the limit alone removes it.
    watch->events = UniqueFd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (watch->events.valid() &&
        inotify_add_watch(watch->events.get(), nativePath(path_).c_str(), IN_OPEN) < 0) {
        watch->events = UniqueFd();
    }
    Watch* w = watch.get();
    watch->thread = std::thread([this, w, limitMs] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  until - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) {
                removedAtLimit_ = true;
                remove();
                return;
            }
            pollfd waits[2] = {{w->wakeRead.get(), POLLIN, 0}, {w->events.get(), POLLIN, 0}};
            const int ready = poll(waits, w->events.valid() ? 2 : 1,
                                   static_cast<int>(std::min<std::int64_t>(left, 60000)));
            if (ready < 0 && errno != EINTR) return;
            if (ready <= 0) continue;
            if (waits[0].revents != 0) return;
            // Opened: the reader has its handle, which the name's removal does not take away.
            if (waits[1].revents != 0) {
                remove();
                return;
            }
        }
    });
    watch_ = std::move(watch);
}

SecretFile::~SecretFile() {
    if (watch_) {
        const char end = 0;
        (void)!write(watch_->wakeWrite.get(), &end, 1);
        if (watch_->thread.joinable()) watch_->thread.join();
    }
    remove();
}

std::optional<std::uint64_t> freeSpace(const std::u16string& folder) {
    const auto native = toUtf8(folder);
    struct statvfs info {};
    if (!native || statvfs(native->c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

int readError(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native) return EILSEQ;
    // O_NONBLOCK: a FIFO must not hang the probe.
    UniqueFd fd(open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    return fd.valid() ? 0 : errno;
}

std::optional<std::string> readFileStart(const std::u16string& path, std::size_t count,
                                         int& error) {
    const auto native = toUtf8(path);
    if (!native) {
        error = EILSEQ;
        return std::nullopt;
    }
    // O_NONBLOCK: a FIFO put at the name since it was looked at must not hang the probe.
    UniqueFd fd(open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0) {
        error = errno;
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
        return std::nullopt;
    }
    std::string bytes(count, '\0');
    size_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd.get(), bytes.data() + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    error = 0;
    return bytes;
}

int folderEntryError(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native) return EILSEQ;
    if (!directoryExists(path)) return ENOTDIR;
    return access(native->c_str(), X_OK) == 0 ? 0 : errno;
}

bool isRunnableFile(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    return native && stat(native->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(native->c_str(), X_OK) == 0;
}

ExclusiveUse holdIfUnused(const std::u16string& path) {
    ExclusiveUse use;
    const auto native = toUtf8(path);
    if (!native) {
        use.error = EILSEQ;
        return use;
    }
    // O_NONBLOCK: a FIFO under the database's name must not hang the probe.
    UniqueFd fd(open(native->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        use.missing = errno == ENOENT;
        use.error = use.missing ? 0 : errno;
        return use;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        use.error = errno;
        return use;
    }
    if (!S_ISREG(info.st_mode)) {
        use.error = EINVAL;
        return use;
    }
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        use.inUse = errno == EWOULDBLOCK;
        use.error = use.inUse ? 0 : errno;
        return use;
    }
    use.lock = FileLock(fd.release());
    return use;
}

bool isPlainFile(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    return native && stat(native->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::uint64_t> fileSize(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    if (!native || stat(native->c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool sameFileName(std::u16string_view a, std::u16string_view b) { return a == b; }

EntryKind entryKind(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    if (!native || lstat(native->c_str(), &info) != 0) return EntryKind::Missing;
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
    if (S_ISLNK(info.st_mode)) return EntryKind::Link;
    return EntryKind::Other;
}

namespace {

FileStamp stampOf(const struct stat& info) {
    const auto nanoseconds = [](const timespec& at) {
        return static_cast<std::int64_t>(at.tv_sec) * 1000000000 + at.tv_nsec;
    };
    return FileStamp{
        {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
        static_cast<std::uint64_t>(info.st_size),
        nanoseconds(info.st_mtim),
        nanoseconds(info.st_ctim)};
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    if (!native || stat(native->c_str(), &info) != 0) return std::nullopt;
    return stampOf(info);
}

HeldFile holdForReading(const std::u16string& path, int& error) {
    error = 0;
    const auto native = toUtf8(path);
    if (!native) {
        error = EILSEQ;
        return {};
    }
    UniqueFd fd(open(native->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0) {
        error = errno;
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
        return {};
    }
    return HeldFile(fd.release());
}

std::optional<FileStamp> HeldFile::stamp() const {
    struct stat info {};
    if (handle_ == -1 || fstat(static_cast<int>(handle_), &info) != 0) return std::nullopt;
    return stampOf(info);
}

std::int64_t HeldFile::readAt(std::uint64_t offset, char* into, std::size_t size,
                              int& error) const {
    for (;;) {
        const ssize_t n = pread(static_cast<int>(handle_), into, size, static_cast<off_t>(offset));
        if (n >= 0) return n;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

HeldFile HeldFile::another() const {
    // A second open of the same file (its own offset), not of its name.
    const std::string self = "/proc/self/fd/" + std::to_string(handle_);
    UniqueFd fd(open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) fd = UniqueFd(fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 3));
    return fd.valid() ? HeldFile(fd.release()) : HeldFile();
}

void HeldFile::close() noexcept {
    UniqueFd(static_cast<int>(handle_)).reset();
    handle_ = -1;
}

std::optional<std::int64_t> modifiedTime(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    if (!native || lstat(native->c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

int moveToNewName(const std::u16string& from, const std::u16string& to) {
    const auto source = toUtf8(from);
    const auto target = toUtf8(to);
    if (!source || !target) return EILSEQ;
    if (renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot rename so: a second name made exclusively, then the first goes.
    if (link(source->c_str(), target->c_str()) != 0) return errno;
    return unlink(source->c_str()) == 0 ? 0 : errno;
}

std::u16string ownerName(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    if (!native || lstat(native->c_str(), &info) != 0) return {};
    const passwd* account = getpwuid(info.st_uid);
    return account ? fromUtf8Lossy(account->pw_name) : fromUtf8Lossy(std::to_string(info.st_uid));
}

std::u16string accountName() {
    const passwd* account = getpwuid(geteuid());
    return account ? fromUtf8Lossy(account->pw_name) : fromUtf8Lossy(std::to_string(geteuid()));
}

std::optional<FileIdentity> fileIdentity(const std::u16string& path) {
    const auto native = toUtf8(path);
    struct stat info {};
    if (!native || stat(native->c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

void FileLock::release() noexcept {
    // The name goes first, while the lock is still held: a run that opened the file before
    // finds, once it has the lock, that the name no longer leads to it, and starts again.
    // Only while the name is still its own: a lock file someone removed may since have been
    // made anew by another run, whose lock its file is.
    if (handle_ != -1 && !removeOnRelease_.empty() && stillNamed()) unlink(removeOnRelease_.c_str());
    UniqueFd(static_cast<int>(handle_)).reset();
    handle_ = -1;
    removeOnRelease_.clear();
}

bool FileLock::stillNamed() const {
    if (handle_ == -1 || removeOnRelease_.empty()) return handle_ != -1;
    struct stat held {};
    struct stat named {};
    return fstat(static_cast<int>(handle_), &held) == 0 &&
           lstat(removeOnRelease_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

namespace {

// Whether the name holds something no run of ours ever made a lock file of: a link, a FIFO, a
// device, a socket, a folder, or a second name of a file (a database's, whose lock would then be
// ours and be taken for a client's). Nothing at the name is no such thing.
bool noLockFileAt(const std::string& native) {
    struct stat named {};
    if (lstat(native.c_str(), &named) != 0) return false;
    return !S_ISREG(named.st_mode) || named.st_nlink > 1;
}

// Opens the lock file (made when missing) and takes its lock; 0, or the system's code.
int openAndLock(const std::string& native, UniqueFd& fd, bool& busy) {
    // Never opened where the name holds no lock file: opening a device may do something.
    if (noLockFileAt(native)) return EINVAL;
    // Opened as it is where it exists, so that a lock file another operator made in a shared
    // sticky folder is usable (the kernel refuses O_CREAT on it there).
    fd = UniqueFd(open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid() && errno == ENOENT) {
        fd = UniqueFd(
            open(native.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        // Every operator who may restore must be able to open it, whatever this one's umask.
        if (fd.valid()) fchmod(fd.get(), 0644);
        // Made by a run that came at the same moment: take the one it made.
        if (!fd.valid() && errno == EEXIST) {
            fd = UniqueFd(open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        }
    }
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // A second name: someone made the lock file another name of a file (a database), whose
    // lock would then be ours and be taken for a client's.
    if (info.st_nlink > 1) return EMLINK;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        return errno;
    }
    return 0;
}

}  // namespace

LockAttempt tryLockFile(const std::u16string& path) {
    LockAttempt attempt;
    const auto native = toUtf8(path);
    if (!native) {
        attempt.error = EILSEQ;
        return attempt;
    }
    // A file removed by the run that held it (or by anyone) between our open and our lock
    // is no lock any more: try again on what the name leads to now, a few times at most.
    bool plantedRemoved = false;
    for (int tries = 0; tries < 5; ++tries) {
        UniqueFd fd;
        if (const int error = openAndLock(*native, fd, attempt.busy)) {
            // What someone planted at the name is no lock of any run: its name goes (a link's
            // own name, never what it leads to; a folder stays), and the lock is taken anew. So
            // does a file this account cannot read: every run makes its lock file readable by
            // all.
            struct stat named {};
            const bool unreadable = error == EACCES && lstat(native->c_str(), &named) == 0;
            if (!plantedRemoved && !attempt.busy && (unreadable || noLockFileAt(*native))) {
                plantedRemoved = true;
                if (unlink(native->c_str()) == 0) continue;
                attempt.planted = true;
            }
            attempt.error = error;
            return attempt;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(fd.get(), &held) != 0) {
            attempt.error = errno;
            return attempt;
        }
        if (lstat(native->c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            attempt.lock = FileLock(fd.release(), *native);
            return attempt;
        }
    }
    attempt.busy = true;
    attempt.error = EWOULDBLOCK;
    return attempt;
}

namespace {

// Gives the folder `fd` the access ACL: the owner and `uid` may do everything, nobody else
// anything. 0 or the errno.
int grantFolderTo(int fd, uid_t uid) {
    std::unique_ptr<std::remove_pointer_t<acl_t>, int (*)(void*)> acl(acl_init(5), acl_free);
    if (!acl) return errno;
    const auto add = [&acl](acl_tag_t tag, const uid_t* who, bool all) {
        acl_entry_t entry = nullptr;
        acl_permset_t permissions = nullptr;
        acl_t raw = acl.get();
        if (acl_create_entry(&raw, &entry) != 0 || acl_set_tag_type(entry, tag) != 0 ||
            (who && acl_set_qualifier(entry, who) != 0) ||
            acl_get_permset(entry, &permissions) != 0 || acl_clear_perms(permissions) != 0) {
            return false;
        }
        if (all && (acl_add_perm(permissions, ACL_READ) != 0 ||
                    acl_add_perm(permissions, ACL_WRITE) != 0 ||
                    acl_add_perm(permissions, ACL_EXECUTE) != 0)) {
            return false;
        }
        return acl_set_permset(entry, permissions) == 0;
    };
    if (!add(ACL_USER_OBJ, nullptr, true) || !add(ACL_USER, &uid, true) ||
        !add(ACL_GROUP_OBJ, nullptr, false) || !add(ACL_MASK, nullptr, true) ||
        !add(ACL_OTHER, nullptr, false)) {
        return errno != 0 ? errno : EINVAL;
    }
    if (acl_valid(acl.get()) != 0) return EINVAL;
    return acl_set_fd(fd, acl.get()) == 0 ? 0 : errno;
}

}  // namespace

int makePrivateFolder(const std::u16string& parent, std::u16string_view prefix,
                      const std::u16string& alsoFor, std::u16string& made) {
    const auto base = toUtf8(parent);
    const auto name = toUtf8(prefix);
    if (!base || !name) return EILSEQ;
    std::string path = *base;
    if (path.empty() || path.back() != '/') path.push_back('/');
    path += *name + "XXXXXX";
    // mkdtemp: a new name, made exclusively, mode 0700.
    if (!mkdtemp(path.data())) return errno;
    if (!alsoFor.empty()) {
        const auto account = toUtf8(alsoFor);
        const passwd* entry = account ? getpwnam(account->c_str()) : nullptr;
        if (entry && entry->pw_uid != geteuid()) {
            // The server opens the restored file as its own account; an ACL entry lets that one
            // account in, where a group or world right would let every operator in.
            UniqueFd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            const int error = folder.valid() ? grantFolderTo(folder.get(), entry->pw_uid) : errno;
            if (error != 0) {
                folder.reset();
                rmdir(path.c_str());
                return error;
            }
        }
    }
    made = fromUtf8Lossy(path);
    return 0;
}

namespace {

// Every entry of an open folder, each as a name relative to it: a folder in it (never a link,
// whose target is not touched) with its own entries first. 0 or the first error.
int removeEntriesOf(int folder) {
    DIR* dir = fdopendir(dup(folder));
    if (!dir) return errno;
    int error = 0;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        if (unlinkat(folder, name.c_str(), 0) == 0) continue;
        if (errno == EISDIR || errno == EPERM) {
            UniqueFd inner(openat(folder, name.c_str(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner.valid()) {
                const int failed = removeEntriesOf(inner.get());
                if (failed != 0 && error == 0) error = failed;
                if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0) continue;
            }
        }
        if (error == 0) error = errno;
    }
    return error;
}

}  // namespace

int removePrivateFolder(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native) return EILSEQ;
    // The folder itself is opened without following a link, and every entry is removed
    // relative to it, as a name.
    UniqueFd folder(open(native->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return errno == ENOENT ? 0 : errno;
    int error = removeEntriesOf(folder.get());
    if (rmdir(native->c_str()) != 0 && error == 0) error = errno;
    return error;
}

namespace {

std::vector<std::u16string> foldersStartingWith(const std::u16string& parent,
                                                std::u16string_view prefix, bool own) {
    std::vector<std::u16string> folders;
    const auto native = toUtf8(parent);
    const auto start = toUtf8(prefix);
    if (!native || !start) return folders;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(native->c_str()), closedir);
    if (!dir) return folders;
    std::string base = *native;
    if (base.empty() || base.back() != '/') base.push_back('/');
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, start->size()) != *start) continue;
        struct stat info {};
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode) && (info.st_uid == geteuid()) == own) {
            folders.push_back(fromUtf8Lossy(base + std::string(name)));
        }
    }
    return folders;
}

}  // namespace

std::vector<std::u16string> ownFoldersStartingWith(const std::u16string& parent,
                                                   std::u16string_view prefix) {
    return foldersStartingWith(parent, prefix, true);
}

std::vector<std::u16string> othersFoldersStartingWith(const std::u16string& parent,
                                                      std::u16string_view prefix) {
    return foldersStartingWith(parent, prefix, false);
}

namespace {

int copyContents(int from, int to, const StopToken* stop) {
    char buffer[1 << 16];
    for (;;) {
        if (stop && stop->requested()) return ECANCELED;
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

int cancelledCode() { return ECANCELED; }

int linkOrCopy(const std::u16string& existing, const std::u16string& newName,
               const StopToken* stop) {
    const auto source = toUtf8(existing);
    const auto target = toUtf8(newName);
    if (!source || !target) return EILSEQ;
    struct stat named {};
    if (lstat(source->c_str(), &named) != 0) return errno;
    if (S_ISLNK(named.st_mode)) return ELOOP;
    if (!S_ISREG(named.st_mode)) return EINVAL;
    // A link costs neither time nor room; the old file lives on under the new name. Flags 0: a
    // link that appeared at the name since is linked as itself, never followed.
    if (linkat(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), 0) == 0) return 0;
    if (errno == EEXIST || errno == ENOENT) return errno;
    // Refused (a file system without links, a file of another owner): a copy.
    return copyPlainFile(existing, newName, stop);
}

int copyPlainFile(const std::u16string& existing, const std::u16string& newName,
                  const StopToken* stop) {
    const auto source = toUtf8(existing);
    const auto target = toUtf8(newName);
    if (!source || !target) return EILSEQ;
    UniqueFd in(open(source->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.valid()) return errno;
    struct stat info {};
    if (fstat(in.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // Made for this account alone; it gets the file's group and rights only where it can have
    // that group, so that the copy never lets in anyone the file kept out.
    UniqueFd out(open(target->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid()) return errno;
    int error = copyContents(in.get(), out.get(), stop);
    if (error == 0 && fsync(out.get()) != 0) error = errno;
    if (error == 0) {
        const bool sameGroup = fchown(out.get(), static_cast<uid_t>(-1), info.st_gid) == 0;
        const mode_t rights = info.st_mode & (sameGroup ? 0666 : 0606);
        if (fchmod(out.get(), rights) != 0) error = errno;
    }
    if (close(out.release()) != 0 && error == 0) error = errno;
    if (error != 0) unlink(target->c_str());
    return error;
}

int replaceFile(const std::u16string& from, const std::u16string& to) {
    const auto source = toUtf8(from);
    const auto target = toUtf8(to);
    if (!source || !target) return EILSEQ;
    return rename(source->c_str(), target->c_str()) == 0 ? 0 : errno;
}

int replaceHeldFile(const std::u16string& from, const std::u16string& to, FileLock&) {
    return replaceFile(from, to);
}

int removeFile(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native) return EILSEQ;
    return unlink(native->c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

void removeEmptyFolder(const std::u16string& path) {
    if (const auto native = toUtf8(path)) rmdir(native->c_str());
}

int createDirectory(const std::u16string& path) {
    const auto native = toUtf8(path);
    if (!native) return EILSEQ;
    return mkdir(native->c_str(), 0777) == 0 ? 0 : errno;
}

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

std::vector<std::u16string> listEntries(const std::u16string& folder, std::u16string_view suffix) {
    const std::string native = nativePath(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(native.c_str()));
    if (!dir) throw OsError(errno, u"Složku nelze přečíst:", folder);
    std::vector<std::u16string> entries;
    for (;;) {
        // Only readdir's own failure counts; a failed fstatat below must not be taken for it.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;  // hidden, and "." / ".."
        const std::u16string wide = fromUtf8Lossy(name);
        if (!endsWithIgnoringAsciiCase(wide, suffix)) continue;
        struct stat info {};
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, 0) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            entries.push_back(u"[" + wide + u"]");
        } else if (S_ISREG(info.st_mode)) {
            entries.push_back(wide);
        }
    }
    if (errno != 0) throw OsError(errno, u"Složku nelze přečíst:", folder);
    std::sort(entries.begin(), entries.end(), listingLess);
    return entries;
}

}  // namespace platform
