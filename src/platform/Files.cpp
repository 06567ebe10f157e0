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

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.take();
    }
    return *this;
}

namespace {
constexpr std::u16string_view kSecretPrefix = u"obnova-heslo-";
}  // namespace

std::u16string SecretFile::secretFolderPrefix() { return processFolderPrefix(kSecretPrefix); }

void SecretFile::create(std::u16string_view secret) {
    const std::u16string base = temporaryFolder();
    removeSecretsOfEndedRuns(base);
    if (const int error = makePrivateFolder(base, secretFolderPrefix(), u"", folder_)) {
        throw OsError(error, u"Heslo pro Firebird nelze předat, ve složce pro dočasné soubory nelze nic vytvořit:", base);
    }
    path_ = joinPath(folder_, u"heslo");
    // In the bytes the tools read a password in, as they would take it from a command line.
    if (const int error = writeNewFile(path_, textForTools(secret))) {
        removePrivateFolder(folder_);
        throw OsError(error, u"Heslo pro Firebird nelze předat, soubor s ním nelze vytvořit:", path_);
    }
}

void SecretFile::remove() {
    const std::lock_guard lock(mutex_);
    if (removed_ && !folderLeft_) return;
    removed_ = true;
    // Windows removes a file only when the last handle to it closes, and its folder not before:
    // a folder that stays for now goes with the object.
    folderLeft_ = removePrivateFolder(folder_) != 0;
}

void SecretFile::removeLeftovers() { removeSecretsOfEndedRuns(temporaryFolder()); }

void SecretFile::removeSecretsOfEndedRuns(const std::u16string& base) {
    for (const std::u16string& folder : ownFoldersStartingWith(base, kSecretPrefix)) {
        if (leftByAnEndedProcess(folder, kSecretPrefix)) removePrivateFolder(folder);
    }
}

namespace {

// This process as names of its files carry it: its id, and when it started (ids are given
// again soon, Windows' at once), "1234.5678".
std::u16string thisProcessMark() {
    const std::uint32_t id = currentProcessId();
    std::string mark = std::to_string(id);
    if (const auto stamp = processStartStamp(id)) {
        mark.push_back('.');
        mark.append(std::to_string(*stamp));
    }
    return fromUtf8Lossy(mark);
}

// Reads digits at `at` (at most `most`), moving past them; nullopt where there are none.
std::optional<std::uint64_t> digitsAt(std::u16string_view text, size_t& at, size_t most) {
    std::uint64_t value = 0;
    const size_t start = at;
    while (at < text.size() && at - start < most && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - u'0');
        ++at;
    }
    if (at == start) return std::nullopt;
    return value;
}

}  // namespace

std::u16string processFolderPrefix(std::u16string_view prefix) {
    return std::u16string(prefix) + thisProcessMark() + u"-";
}

bool leftByAnEndedProcess(std::u16string_view path, std::u16string_view prefix) {
    const std::u16string_view name = lastName(path);
    if (name.substr(0, prefix.size()) != prefix) return false;
    size_t at = prefix.size();
    const auto id = digitsAt(name, at, 9);
    std::optional<std::uint64_t> stamp;
    if (id && at < name.size() && name[at] == u'.') {
        ++at;
        stamp = digitsAt(name, at, 20);
    }
    // A name without a process's number belongs to a run that did not write one: not ours now.
    if (!id || at >= name.size() || name[at] != u'-') return true;
    const auto processId = static_cast<std::uint32_t>(*id);
    if (!processRuns(processId)) return true;
    // The id given to another process since: that one started at another time. Where the time
    // cannot be told, the run is taken to go on: nothing of a running restore is removed.
    const auto started = stamp ? processStartStamp(processId) : std::nullopt;
    return started && started != stamp;
}

std::u16string savedFilePrefix(const std::u16string& path) {
    return path + u".obnova-" + thisProcessMark() + u"-";
}

void removeSavesOfEndedRuns(const std::u16string& path) {
    const std::u16string folder(folderPart(path));
    if (folder.empty()) return;
    const std::u16string prefix = std::u16string(lastName(path)) + u".obnova-";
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
