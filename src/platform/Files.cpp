#include "platform/Files.h"

#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace platform {

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(other.handle_), removeOnRelease_(std::move(other.removeOnRelease_)) {
    other.handle_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = other.handle_;
        removeOnRelease_ = std::move(other.removeOnRelease_);
        other.handle_ = -1;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

namespace {
constexpr std::u16string_view kSecretPrefix = u"obnova-heslo-";
}  // namespace

std::u16string SecretFile::secretFolderPrefix() { return processFolderPrefix(kSecretPrefix); }

void SecretFile::removeSecretsOfEndedRuns(const std::u16string& base) {
    for (const std::u16string& folder : ownFoldersStartingWith(base, kSecretPrefix)) {
        if (leftByAnEndedProcess(folder, kSecretPrefix)) removePrivateFolder(folder);
    }
}

std::u16string processFolderPrefix(std::u16string_view prefix) {
    return std::u16string(prefix) + fromUtf8Lossy(std::to_string(currentProcessId())) + u"-";
}

bool leftByAnEndedProcess(std::u16string_view path, std::u16string_view prefix) {
    const size_t nameStart = path.find_last_of(u"/\\") + 1;
    const std::u16string_view name = path.substr(nameStart);
    if (name.substr(0, prefix.size()) != prefix) return false;
    const size_t start = prefix.size();
    const size_t end = name.find(u'-', start);
    std::uint32_t id = 0;
    bool digits = end != std::u16string_view::npos && end > start && end - start <= 9;
    for (size_t i = start; digits && i < end; ++i) {
        digits = name[i] >= u'0' && name[i] <= u'9';
        id = id * 10 + static_cast<std::uint32_t>(name[i] - u'0');
    }
    // A name without a process's number belongs to a run that did not write one: not ours now.
    return !digits || !processRuns(id);
}

std::u16string savedFilePrefix(const std::u16string& path) {
    return path + u".obnova-" + fromUtf8Lossy(std::to_string(currentProcessId())) + u"-";
}

void removeSavesOfEndedRuns(const std::u16string& path) {
    const size_t separator = path.find_last_of(u"/\\");
    if (separator == std::u16string::npos) return;
    const std::u16string folder = path.substr(0, separator + 1);
    const std::u16string prefix = path.substr(separator + 1) + u".obnova-";
    std::vector<std::u16string> entries;
    try {
        entries = listEntries(folder, u"");
    } catch (const OsError&) {
        return;  // nothing to tidy that can be seen; the save itself says what is wrong
    }
    for (const std::u16string& entry : entries) {
        if (entry.rfind(prefix, 0) == 0 && leftByAnEndedProcess(entry, prefix)) {
            removeFile(folder + entry);
        }
    }
}

bool listingLess(const std::u16string& a, const std::u16string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = asciiLower(a[i]);
        const char16_t y = asciiLower(b[i]);
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace platform
