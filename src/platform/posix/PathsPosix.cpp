/*
 * Finds the folders and files the program works with on Linux and returns them as UTF-16 text. The
 * program's own location comes from /proc, the per-user places from the environment with
 * fallbacks, and the system-wide ones from fixed prefixes. Nothing is cached here, so a later call
 * sees a changed environment or working directory. Paths are joined as plain text: dots and links
 * in them stay as given.
 */
#include <pwd.h>
#include <unistd.h>
#include <climits>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/posix/PosixText.h"

namespace platform {

std::u16string programFilePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink cuts a long target silently, so a result that fills the buffer may be
        // incomplete. Only a shorter one is taken as whole; otherwise the buffer doubles and the
        // link is read again.
        if (static_cast<size_t>(n) < buffer.size()) {
            return fromUtf8Lossy(std::string_view(buffer.data(), static_cast<size_t>(n)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::u16string programDirectory() {
    const std::u16string path = programFilePath();
    const std::u16string_view folder = folderPart(path);
    return folder.empty() ? std::u16string(u"./") : std::u16string(folder);
}

std::u16string currentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return fromUtf8Lossy(buffer.data());
}

std::u16string absolutePath(const std::u16string& path) {
    if (path.empty() || path.front() == u'/') return path;
    std::u16string base = currentDirectory();
    if (base.empty() || base.back() != u'/') base.push_back(u'/');
    return base + path;
}

std::u16string resolvedAgainst(const std::u16string& base, const std::u16string& path) {
    if (!path.empty() && path.front() == u'/') return path;
    if (!base.empty() && base.back() == u'/') return base + path;
    return base + u'/' + path;
}

std::optional<std::u16string> rawCommandLine() { return std::nullopt; }

std::u16string temporaryFolder() {
    const char* temporary = std::getenv("TMPDIR");
    return fromUtf8Lossy(temporary && temporary[0] == '/' ? temporary : "/tmp");
}

std::u16string userStateFolder(std::u16string_view program) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        // A missing or relative HOME gives way to the effective user's account entry. With
        // HOME=/home/a and program x the result is /home/a/.local/state/x/.
        if (!home || home[0] != '/') {
            const passwd* entry = getpwuid(geteuid());
            home = entry ? entry->pw_dir : nullptr;
        }
        if (!home || home[0] != '/') return {};
        base = std::string(home) + "/.local/state";
    }
    if (base.back() != '/') base.push_back('/');
    return fromUtf8Lossy(base) + std::u16string(program) + u'/';
}

bool isSystemProgramFolder(const std::u16string& programDirectory) {
    if (!isWritableFolder(programDirectory)) return true;
    // Root can usually write anywhere, so for root the prefix decides as well: /opt/x/ counts,
    // /home/opt/ does not.
    return geteuid() == 0 &&
           (programDirectory.rfind(u"/opt/", 0) == 0 || programDirectory.rfind(u"/usr/", 0) == 0);
}

std::u16string systemSettingsFile(std::u16string_view program) {
    return u"/etc/" + std::u16string(program) + u"/Vorn.set";
}

std::u16string systemDataFolder(std::u16string_view program) {
    return u"/var/lib/" + std::u16string(program) + u"/";
}

// PATH_MAX counts the terminating null, which is left out here.
std::size_t maxPathLength() { return PATH_MAX - 1; }

}  // namespace platform
