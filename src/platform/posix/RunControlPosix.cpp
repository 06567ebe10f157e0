/*
 * Tells how far a child has read a given file by looking at the child's open descriptors in /proc.
 * The file is matched by device and inode, so another name for it matches too. The descriptor
 * found stays in the caller's cache, and later calls skip the folder scan while it still fits.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/RunControl.h"
#include "platform/RunningChild.h"
#include "platform/Text.h"

namespace platform {
namespace {

// The read position the kernel keeps for a descriptor of a process ("pos:" of its fdinfo).
std::optional<std::uint64_t> readPosition(pid_t process, long long descriptor) {
    std::ifstream info("/proc/" + std::to_string(process) + "/fdinfo/" +
                       std::to_string(descriptor));
    std::string key;
    std::uint64_t position = 0;
    if (info >> key >> position && key == "pos:") return position;
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> systemBytesRead(const RunningChild& child, const std::u16string& file,
                                             ReadLookCache& cache) {
    const pid_t pid = child.pid;
    if (pid <= 0) return std::nullopt;
    const auto native = toUtf8(file);
    struct stat wanted {};
    if (!native || ::stat(native->c_str(), &wanted) != 0) return std::nullopt;
    if (cache.file != file) cache = {file, -1};
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd/";
    const auto isTheFile = [&](long long descriptor) {
        struct stat info {};
        return ::stat((folder + std::to_string(descriptor)).c_str(), &info) == 0 &&
               info.st_dev == wanted.st_dev && info.st_ino == wanted.st_ino;
    };
    // A descriptor number can be reused after a close, so the remembered one is checked again
    // before it is trusted.
    if (cache.handle < 0 || !isTheFile(cache.handle)) {
        cache.handle = -1;
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
        if (!dir) return std::nullopt;
        while (const dirent* entry = readdir(dir.get())) {
            // Skips "." and "..", which atoll would turn into descriptor 0.
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            const long long descriptor = std::atoll(entry->d_name);
            if (isTheFile(descriptor)) {
                cache.handle = descriptor;
                break;
            }
        }
        if (cache.handle < 0) return std::nullopt;
    }
    const auto position = readPosition(pid, cache.handle);
    // Position 0 gives no value, so an open but unread file looks the same as one not found.
    if (!position || *position == 0) return std::nullopt;
    return position;
}

}  // namespace platform
