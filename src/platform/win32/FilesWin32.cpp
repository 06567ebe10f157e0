#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "platform/Paths.h"
#include "platform/Files.h"
#include "platform/StopToken.h"
#include "platform/OsError.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WinText.h"

namespace platform {

std::optional<std::string> readFile(const std::u16string& path, std::size_t maxBytes) {
    // Shared with a writer that replaces the file meanwhile: a reader must never make another
    // process's save fail.
    const UniqueHandle file(CreateFileW(wide(path), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only a file on a disk: a pipe or a device is neither waited for nor read.
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

int appendToFile(const std::u16string& path, std::string_view bytes, bool) {
    // Append-only access: every write goes to the end of the file, whoever else writes there.
    // Shared with every other reader and writer, and with a rename or removal of the file.
    const UniqueHandle file(CreateFileW(
        wide(path), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return static_cast<int>(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        return ERROR_INVALID_PARAMETER;
    }
    // A second name of another file: whoever made it chose what this write would change.
    if (info.nNumberOfLinks != 1) return ERROR_TOO_MANY_LINKS;
    if (bytes.empty()) return 0;
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        return static_cast<int>(GetLastError());
    }
    return written == bytes.size() ? 0 : ERROR_DISK_FULL;
}

std::optional<std::string> readFileTail(const std::u16string& path, std::size_t maxBytes) {
    const UniqueHandle file(CreateFileW(
        wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return std::nullopt;
    const auto total = static_cast<unsigned long long>(size.QuadPart);
    LARGE_INTEGER from{};
    from.QuadPart = static_cast<LONGLONG>(total > maxBytes ? total - maxBytes : 0);
    if (!SetFilePointerEx(file.get(), from, nullptr, FILE_BEGIN)) return std::nullopt;
    std::string bytes(static_cast<size_t>(std::min<unsigned long long>(total, maxBytes)), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        return std::nullopt;
    }
    bytes.resize(read);
    return bytes;
}

// Attributes are asked for without opening the file, so one that another process holds exclusively
// still counts as existing. A failed query, for whatever reason, reads as no file.
bool fileExists(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Whether the file's or folder's access list lets every user (Everyone, Users, Authenticated
// Users, interactive users, guests) change it: for a program, write it or its rights; for a
// folder, add or remove files in it. A missing list (FAT, a list that says nothing) lets
// everyone do everything; a list that cannot be read is taken for that too.
bool everyUserMayChange(const std::u16string& path, bool folder) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(wide(path), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return true;
    }
    // The access list points into the descriptor's memory, so this owner has to live until the
    // last entry has been looked at; the list itself is never freed separately.
    const std::unique_ptr<void, HLOCAL (*)(HLOCAL)> owned(descriptor, LocalFree);
    if (!dacl) return true;
    // One of these rights is enough. For a folder the rights that count are adding a file and
    // deleting a child, since together or alone they change what a program's name leads to; an
    // entry granting only read and execute has none of the bits and is passed over.
    const DWORD changes = folder ? (FILE_ADD_FILE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER |
                                    GENERIC_WRITE | GENERIC_ALL)
                                 : (FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER |
                                    DELETE | GENERIC_WRITE | GENERIC_ALL);
    constexpr WELL_KNOWN_SID_TYPE kEveryUser[] = {WinWorldSid, WinBuiltinUsersSid,
                                                  WinAuthenticatedUserSid, WinInteractiveSid,
                                                  WinBuiltinGuestsSid, WinAnonymousSid};
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) continue;
        const auto* header = static_cast<ACE_HEADER*>(entry);
        // Only entries that grant access are weighed, so a deny entry does not soften the answer.
        // An inherit-only entry applies to what is made inside the folder, not to the folder
        // itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
            continue;
        }
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & changes) == 0) continue;
        // The SID is stored inside the entry, starting at SidStart, so this points into the
        // descriptor and is not freed.
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        for (const WELL_KNOWN_SID_TYPE every : kEveryUser) {
            if (IsWellKnownSid(sid, every)) return true;
        }
    }
    return false;
}

}  // namespace

// Tests the file first and its folder second, because a well-protected file can still be swapped
// by someone who may delete and add files beside it. The path in the result is the one that others
// may change: the program or its folder.
ProgramCheck checkProgram(const std::u16string& path) {
    if (!isRunnableFile(path)) return {};
    if (everyUserMayChange(path, false)) return {ProgramTrust::OthersMayChange, path};
    const std::u16string folder(folderPart(path));
    if (!folder.empty() && everyUserMayChange(folder, true)) {
        return {ProgramTrust::OthersMayChange, folder};
    }
    return {ProgramTrust::Trusted, {}};
}

// Does nothing on this platform; the rights of the path stay as they are.
void shareWithGroup(const std::u16string&) {}

bool isWritableFolder(const std::u16string& path) {
    // Rights, a read-only medium and a share's own rules all decide it; only trying tells.
    std::u16string probe = path;
    // Without a separator the probe would be made next to the folder, not in it: "C:\data" would
    // give "C:\data.obnova-..." in the root.
    if (!probe.empty() && probe.back() != u'\\' && probe.back() != u'/') probe += u'\\';
    // Ten neighbouring numbers are tried, for process 4000 the names ending in 4000 to 4009, so a
    // name already taken does not pass for a folder that cannot be written.
    for (unsigned attempt = 0; attempt < 10; ++attempt) {
        const std::u16string name = probe + u".obnova-zkouska-" +
                                    fromWide(std::to_wstring(GetCurrentProcessId() + attempt).c_str());
        // CREATE_NEW leaves an existing file of that name alone, and delete-on-close makes the
        // CloseHandle below remove the probe, with no separate deletion that could fail.
        const HANDLE file = CreateFileW(wide(name), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                        nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        // Only a taken name is worth another try; any other error is the answer itself.
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

// Makes each missing level from the top down, then looks at what really stands at the full path.
// Returns 0 also when the folder was there before.
int ensurePrivateFolder(const std::u16string& path) {
    // The folders above are made as the path goes; a reparse point at the last one is refused.
    for (size_t at = path.find_first_of(kSeparators, 3);;
         at = path.find_first_of(kSeparators, at + 1)) {
        // The search starts at index 3 to step over a drive root such as "C:\". For "C:\a\b" the
        // first separator found is at 4, giving "C:\a"; the next search finds none, and substr
        // with npos gives the whole path as the last level.
        const std::u16string level = path.substr(0, at);
        // An existing name is accepted here even if it is a file; at the last level the attribute
        // check below catches that, and higher up the next level cannot be created.
        if (!level.empty() && !CreateDirectoryW(wide(level), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return static_cast<int>(GetLastError());
        }
        if (at == std::u16string::npos) break;
    }
    const DWORD attributes = GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return ERROR_DIRECTORY;
    }
    return 0;
}

int SecretFile::writeNewFile(const std::u16string& path, std::string_view bytes) {
    const UniqueHandle file(CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file.valid() ||
        (!bytes.empty() && (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                       &written, nullptr) ||
                            written != bytes.size()))) {
        return static_cast<int>(GetLastError());
    }
    return 0;
}

SecretFile::SecretFile(std::u16string_view secret) { create(secret); }

// Windows tells no one when a file is opened: the limit alone removes it, unless the tool's
// first words come first.
struct SecretFile::Watch {
    // A manual-reset event, created unset; the destructor sets it to end the thread's wait early.
    UniqueHandle end;
    std::thread thread;
};

// Starts a thread that waits for the end event for at most limitMs. On a timeout it removes the
// secret; if the event comes first it leaves the removal to the destructor. The thread uses this
// object, which must therefore stay in place until the thread has been joined.
void SecretFile::removeOnceOpened(std::int64_t limitMs) {
    auto watch = std::make_unique<Watch>();
    watch->end = UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!watch->end.valid()) {
        throw OsError(static_cast<int>(GetLastError()), u"Heslo pro Firebird nelze předat:", path_);
    }
    // The thread gets a copy of the raw handle, since the local watch is moved into watch_ while
    // the thread may already be running. The handle stays open because the destructor joins before
    // watch_ is destroyed.
    const HANDLE end = watch->end.get();
    watch->thread = std::thread([this, end, limitMs] {
        if (WaitForSingleObject(end, static_cast<DWORD>(limitMs)) == WAIT_TIMEOUT) {
            // Set before the removal, so that the flag is already up when the file disappears.
            removedAtLimit_ = true;
            remove();
        }
    });
    watch_ = std::move(watch);
}

// Signals, joins, then removes. After the join the thread can no longer be inside remove() or
// touch members that are about to go.
SecretFile::~SecretFile() {
    if (watch_) {
        SetEvent(watch_->end.get());
        if (watch_->thread.joinable()) watch_->thread.join();
    }
    remove();
}

// The figure is what the calling user may still use, which a disk quota can make smaller than the
// free space of the whole volume.
std::optional<std::uint64_t> freeSpace(const std::u16string& folder) {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(wide(folder), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

// Opens with the same access and sharing as readFile, so it gives the reason why readFile could
// not open the file. 0 says only that opening works: readFile may still refuse the file for its
// size or type.
int readError(const std::u16string& path) {
    const UniqueHandle file(CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid() ? 0 : static_cast<int>(GetLastError());
}

// Gives up to count bytes; a shorter file is no error and gives what it has. It also shares
// deletion, so another process can rename or delete the file meanwhile. error is set on all paths,
// to 0 on success.
std::optional<std::string> readFileStart(const std::u16string& path, std::size_t count,
                                         int& error) {
    const UniqueHandle file(CreateFileW(wide(path), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        error = static_cast<int>(GetLastError());
        return std::nullopt;
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    std::string bytes(count, '\0');
    size_t done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(count - done), &n,
                      nullptr)) {
            error = static_cast<int>(GetLastError());
            return std::nullopt;
        }
        // A successful read of zero bytes is the end of the file. With count 16 and a file of 10
        // bytes, the first read gives 10, the second 0, and the text is cut to 10.
        if (n == 0) break;
        done += n;
    }
    bytes.resize(done);
    error = 0;
    return bytes;
}

// Does not tell the reasons apart: a missing path, a file and an unreadable entry all give
// ERROR_DIRECTORY.
int folderEntryError(const std::u16string& path) {
    return directoryExists(path) ? 0 : ERROR_DIRECTORY;
}

// Being an existing file is the whole test; neither the extension nor the right to execute is
// looked at.
bool isRunnableFile(const std::u16string& path) { return fileExists(path); }

// Ends in one of four ways: a lock, missing, inUse, or an error code. For missing and inUse the
// error stays 0, so callers must look at those flags too. A missing parent folder is reported as
// an error, not as missing.
ExclusiveUse holdIfUnused(const std::u16string& path) {
    ExclusiveUse use;
    // Reading and deletion shared, writing not: Firebird, which opens its databases for writing,
    // can neither have it open now nor open it while this is held; the rename still can.
    UniqueHandle file(CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        use.missing = error == ERROR_FILE_NOT_FOUND;
        use.inUse = error == ERROR_SHARING_VIOLATION;
        use.error = use.missing || use.inUse ? 0 : static_cast<int>(error);
        return use;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        use.error = static_cast<int>(GetLastError());
        return use;
    }
    // The file was opened without following links, so these are the attributes of the name itself
    // and a link shows up as one.
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        use.error = ERROR_INVALID_PARAMETER;
        return use;
    }
    // Ownership passes to the lock as an integer; on the earlier returns the UniqueHandle still
    // owns the handle and closes it.
    use.lock = FileLock(reinterpret_cast<std::intptr_t>(file.release()));
    return use;
}

// Asks for no access, so a file others hold open or this user may not read can still be judged.
// Links are followed here, unlike in entryKind, which reports them as Link.
bool isPlainFile(const std::u16string& path) {
    const UniqueHandle file(CreateFileW(wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                        FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    // If the attributes cannot be read, the value returned has all its bits set, the directory bit
    // among them, and the answer is false.
    return file.valid() && GetFileType(file.get()) == FILE_TYPE_DISK &&
           !(GetFileAttributesW(wide(path)) & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::uint64_t> fileSize(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) return std::nullopt;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. Widening before the
    // shift keeps the high half from being lost.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Compares text only, ignoring case by the system's own table and not by the user's language. Two
// different paths to one file are not equal here; fileIdentity serves for that. Lengths are passed
// because a view need not end with a null.
bool sameFileName(std::u16string_view a, std::u16string_view b) {
    return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()),
                                static_cast<int>(a.size()),
                                reinterpret_cast<const wchar_t*>(b.data()),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Returns only after the move has reached the disk. Copying is not allowed as a fallback, so a
// move to another volume fails with an error.
int replaceFile(const std::u16string& from, const std::u16string& to) {
    return MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : static_cast<int>(GetLastError());
}

EntryKind entryKind(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
    // Tested before the directory bit, because a junction or a link to a folder carries both and
    // would otherwise pass for an ordinary folder.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Directory;
    return EntryKind::File;
}

// Two hard links to one file give the same identity, as both lead to the same record on the same
// volume. The backup flag is what lets a folder be opened as well.
std::optional<FileIdentity> fileIdentity(const std::u16string& path) {
    // No access asked for: identity is readable even where the file is held open.
    const UniqueHandle file(CreateFileW(wide(path), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

namespace {

std::optional<FileStamp> stampOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    // The change time, which SetFileTime does not reach; where the file system keeps none, the
    // write time stands for it.
    FILE_BASIC_INFO basic{};
    const bool hasChangeTime =
        GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
        basic.ChangeTime.QuadPart != 0;
    const auto written =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    return FileStamp{
        {info.dwVolumeSerialNumber,
         (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow},
        (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
        written,
        hasChangeTime ? static_cast<std::int64_t>(basic.ChangeTime.QuadPart) : written};
}

// Others may read it, rename it and delete its name; nobody may write it while it is held.
constexpr DWORD kHeldShare = FILE_SHARE_READ | FILE_SHARE_DELETE;

}  // namespace

std::optional<FileStamp> fileStamp(const std::u16string& path) {
    const UniqueHandle file(
        CreateFileW(wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return std::nullopt;
    return stampOf(file.get());
}

HeldFile holdForReading(const std::u16string& path, int& error) {
    error = 0;
    UniqueHandle file(CreateFileW(wide(path), GENERIC_READ, kHeldShare, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) {
        error = static_cast<int>(GetLastError());
        return {};
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        error = ERROR_INVALID_PARAMETER;
        return {};
    }
    return HeldFile(reinterpret_cast<std::intptr_t>(file.release()));
}

std::optional<FileStamp> HeldFile::stamp() const {
    if (handle_ == -1) return std::nullopt;
    return stampOf(reinterpret_cast<HANDLE>(handle_));
}

std::int64_t HeldFile::readAt(std::uint64_t offset, char* into, std::size_t size,
                              int& error) const {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), into, wanted, &read, &at)) {
        const DWORD code = GetLastError();
        if (code == ERROR_HANDLE_EOF) return 0;
        error = static_cast<int>(code);
        return -1;
    }
    return read;
}

HeldFile HeldFile::another() const {
    // A file object of its own (its own position) on the same file, not on its name.
    const HANDLE file = ReOpenFile(reinterpret_cast<HANDLE>(handle_), GENERIC_READ, kHeldShare,
                                   FILE_FLAG_SEQUENTIAL_SCAN);
    if (file == INVALID_HANDLE_VALUE) return {};
    return HeldFile(reinterpret_cast<std::intptr_t>(file));
}

void HeldFile::close() noexcept {
    if (handle_ != -1) UniqueHandle(reinterpret_cast<HANDLE>(handle_)).reset();
    handle_ = -1;
}

std::optional<std::int64_t> modifiedTime(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) return std::nullopt;
    const auto ticks = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                       data.ftLastWriteTime.dwLowDateTime;
    // 100 ns since 1601.
    constexpr std::uint64_t kTicksTo1970 = 116444736000000000ULL;
    if (ticks < kTicksTo1970) return std::nullopt;
    return static_cast<std::int64_t>((ticks - kTicksTo1970) / 10000000ULL);
}

// Without the replace flag an existing target makes the move fail, so nothing is overwritten;
// replaceFile is the one that overwrites.
int moveToNewName(const std::u16string& from, const std::u16string& to) {
    return MoveFileExW(wide(from), wide(to), MOVEFILE_WRITE_THROUGH)
               ? 0
               : static_cast<int>(GetLastError());
}

// Windows installations are each operator's own: no other account's runs to name.
std::u16string ownerName(const std::u16string&) { return {}; }

std::u16string accountName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    if (!GetUserNameW(name, &size)) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(name));
}

std::vector<std::u16string> othersFoldersStartingWith(const std::u16string&, std::u16string_view) {
    return {};
}

// The temporary UniqueHandle takes the handle over and closes it. That ends the byte lock from
// tryLockFile, whose file is also marked for deletion on close. The -1 makes a repeated call do
// nothing.
void FileLock::release() noexcept {
    if (handle_ != -1) UniqueHandle(reinterpret_cast<HANDLE>(handle_)).reset();
    handle_ = -1;
}

// Judged by the handle alone, with no look at the path: true until the lock is released.
bool FileLock::stillNamed() const { return handle_ != -1; }

LockAttempt tryLockFile(const std::u16string& path) {
    LockAttempt attempt;
    // A reparse point at the name is opened as itself and refused below, never followed. The
    // file is deleted when the last handle to it closes, also when the process is killed; once
    // its deletion is pending nobody can open it, so no second run takes a lock on it. What
    // someone planted at the name (a link, a second name of a file) goes so too, with the
    // handle that refused it, and the lock is taken anew on a file of its own.
    for (int tries = 0; tries < 2; ++tries) {
        // OPEN_ALWAYS serves the first run and later ones alike. Deletion must be shared, since
        // each holder asks for the DELETE right that delete-on-close needs; without sharing, a
        // second run would fail here and not at the byte lock that reports it as busy.
        UniqueHandle file(CreateFileW(wide(path), GENERIC_READ | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT |
                                          FILE_FLAG_DELETE_ON_CLOSE,
                                      nullptr));
        if (!file.valid()) {
            attempt.error = static_cast<int>(GetLastError());
            return attempt;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.get(), &info)) {
            attempt.error = static_cast<int>(GetLastError());
            return attempt;
        }
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
            attempt.error = ERROR_INVALID_PARAMETER;
            attempt.planted = true;
            // Leaving the loop body closes the handle, which deletes what stood at the name, and
            // the next round opens it anew. If the second round is refused too, the caller gets
            // its error with planted set.
            continue;
        }
        if (info.nNumberOfLinks > 1) {
            attempt.error = ERROR_TOO_MANY_LINKS;
            attempt.planted = true;
            continue;
        }
        OVERLAPPED at{};
        // Locks one byte at offset 0, which works in an empty file too. It does not wait: while
        // another run holds the byte, the error is ERROR_LOCK_VIOLATION and busy is set.
        if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                        &at)) {
            attempt.error = static_cast<int>(GetLastError());
            attempt.busy = attempt.error == ERROR_LOCK_VIOLATION;
            attempt.planted = false;
            return attempt;
        }
        // Clears the error and the planted mark that a refused first round may have left.
        attempt = LockAttempt{};
        attempt.lock = FileLock(reinterpret_cast<std::intptr_t>(file.release()));
        return attempt;
    }
    return attempt;
}

// Draws a name and lets CreateDirectoryW decide whether it is free, so two runs drawing the same
// name cannot both get the folder. made is written only on success.
int makePrivateFolder(const std::u16string& parent, std::u16string_view prefix,
                      const std::u16string& alsoFor, std::u16string& made) {
    // The folder takes the rights of the database's folder: the operator's own under a per-user
    // install, and the Firebird service's account (LocalSystem) has its way everywhere, so
    // `alsoFor` needs nothing here.
    (void)alsoFor;
    std::u16string base = parent;
    if (base.empty() || base.back() != u'\\') base.push_back(u'\\');
    static constexpr char16_t kDigits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t random = 0;
        for (int i = 0; i < 4; ++i) {
            LARGE_INTEGER now{};
            QueryPerformanceCounter(&now);
            random = random * 1000003u + static_cast<std::uint64_t>(now.QuadPart) +
                     GetCurrentProcessId() + static_cast<std::uint64_t>(attempt);
        }
        std::u16string name(prefix);
        // Takes eight base-36 digits, lowest first: 71 gives "z" (35), then "1", then six zeros,
        // so "z1000000".
        for (int i = 0; i < 8; ++i) {
            name.push_back(kDigits[random % 36]);
            random /= 36;
        }
        const std::u16string path = base + name;
        if (CreateDirectoryW(wide(path), nullptr)) {
            made = path;
            return 0;
        }
        // Only a taken name leads to another draw, up to 100; a missing parent or a refused right
        // would fail the same way each time.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return static_cast<int>(GetLastError());
    }
    return ERROR_ALREADY_EXISTS;
}

int removePrivateFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    // A reparse point at the folder's name is not the folder this program made.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ERROR_INVALID_PARAMETER;
    int error = 0;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(wide(path + u"\\*"), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name = fromWide(data.cFileName);
            if (name == u"." || name == u"..") continue;
            const std::u16string entry = path + u"\\" + name;
            // A link is removed as a name; its target is not touched. A folder of its own
            // (an engine's private root) goes with what it holds.
            const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (folder && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                const int failed = removePrivateFolder(entry);
                if (failed != 0 && error == 0) error = failed;
                continue;
            }
            const BOOL removed = folder ? RemoveDirectoryW(wide(entry)) : DeleteFileW(wide(entry));
            if (!removed && error == 0) error = static_cast<int>(GetLastError());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    if (!RemoveDirectoryW(wide(path)) && error == 0) error = static_cast<int>(GetLastError());
    return error;
}

std::vector<std::u16string> ownFoldersStartingWith(const std::u16string& parent,
                                                   std::u16string_view prefix) {
    // Owner checks need the security API; under a per-user install every such folder is the
    // operator's own, and a folder of another account would refuse its removal anyway.
    std::vector<std::u16string> folders;
    std::u16string base = parent;
    if (base.empty() || base.back() != u'\\') base.push_back(u'\\');
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(wide(base + std::u16string(prefix) + u"*"), &data);
    if (find == INVALID_HANDLE_VALUE) return folders;
    do {
        const std::u16string name = fromWide(data.cFileName);
        // The pattern ignores case and can match short names, so the prefix is compared again
        // exactly. Links are left out, as removePrivateFolder would refuse them.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            name.compare(0, prefix.size(), prefix) == 0) {
            folders.push_back(base + name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return folders;
}

// The code CopyFileExW leaves after copyProgress cancels it, so a caller can tell a stop from a
// real failure of copyPlainFile or linkOrCopy.
int cancelledCode() { return ERROR_REQUEST_ABORTED; }

namespace {

// CopyFileExW asks after every piece whether to go on.
DWORD CALLBACK copyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                            DWORD, HANDLE, HANDLE, LPVOID data) {
    // The token is optional: with none given the copy runs to its end.
    const auto* stop = static_cast<const StopToken*>(data);
    return stop && stop->requested() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

}  // namespace

int copyPlainFile(const std::u16string& existing, const std::u16string& newName,
                  const StopToken* stop) {
    // Never over an existing name; a cancelled copy is removed by the system.
    BOOL cancel = FALSE;
    // The const_cast only fits the untyped parameter; copyProgress turns it back into a pointer to
    // const. The cancel flag stays FALSE, so a stop comes through the callback alone.
    return CopyFileExW(wide(existing), wide(newName), copyProgress,
                       const_cast<StopToken*>(stop), &cancel, COPY_FILE_FAIL_IF_EXISTS)
               ? 0
               : static_cast<int>(GetLastError());
}

// After a link both names share one content, so a later write in place through either shows under
// both; after a copy they are separate. The caller is not told which of the two happened.
int linkOrCopy(const std::u16string& existing, const std::u16string& newName,
               const StopToken* stop) {
    const DWORD attributes = GetFileAttributesW(wide(existing));
    if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ERROR_CANT_RESOLVE_FILENAME;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY;
    // A link costs neither time nor room; the old file lives on under the new name.
    if (CreateHardLinkW(wide(newName), wide(existing), nullptr)) return 0;
    const DWORD error = GetLastError();
    // A copy would fail for the same reason, so the error is returned at once.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_NOT_FOUND) {
        return static_cast<int>(error);
    }
    // Refused (FAT, a network share): a copy.
    return copyPlainFile(existing, newName, stop);
}

// A file that is already gone counts as removed; a missing parent folder is still an error.
int removeFile(const std::u16string& path) {
    if (DeleteFileW(wide(path))) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
}

// The hold is given up first and is not taken again, even where the rename then fails.
int replaceHeldFile(const std::u16string& from, const std::u16string& to, FileLock& hold) {
    hold.reset();
    return replaceFile(from, to);
}

// RemoveDirectoryW refuses a folder with anything in it, so such a folder stays; the result is
// ignored.
void removeEmptyFolder(const std::u16string& path) { RemoveDirectoryW(wide(path)); }

// Makes one level only, and an existing name is an error, unlike in ensurePrivateFolder.
int createDirectory(const std::u16string& path) {
    return CreateDirectoryW(wide(path), nullptr) ? 0 : static_cast<int>(GetLastError());
}

std::vector<std::u16string> listEntries(const std::u16string& folder, std::u16string_view suffix) {
    std::u16string pattern = folder;
    if (pattern.empty() || pattern.back() != u'\\') pattern.push_back(u'\\');
    pattern += u"*";
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(wide(pattern), &data);
    std::vector<std::u16string> entries;
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // An empty drive root has no "." and ".." entries, so finding nothing there is an empty
        // list and not a failure.
        if (error == ERROR_FILE_NOT_FOUND) return entries;
        throw OsError(static_cast<int>(error), u"Složku nelze přečíst:", folder);
    }
    do {
        const std::u16string name = fromWide(data.cFileName);
        if (name == u"." || name == u"..") continue;
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        // Matched here rather than by FindFirstFileW, whose "*.gbk" also matches short names.
        if (!endsWithIgnoringAsciiCase(name, suffix)) continue;
        // A folder is marked with brackets, so "data" is listed as "[data]". The suffix was
        // matched against the bare name, before they were added.
        entries.push_back((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? u"[" + name + u"]"
                                                                             : name);
    } while (FindNextFileW(find, &data));
    // FindNextFileW returns false both at the end and on a failure; only the error tells them
    // apart, and it is read before FindClose can change it. A listing broken off midway is thrown
    // away, not returned as complete.
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES) {
        throw OsError(static_cast<int>(error), u"Složku nelze přečíst:", folder);
    }
    std::sort(entries.begin(), entries.end(), listingLess);
    return entries;
}

}  // namespace platform
