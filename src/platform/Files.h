#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class StopToken;

// Whole file as bytes; nullopt when it cannot be read or is larger than maxBytes. Only a plain
// file is read: a FIFO, device or socket at the name is neither waited for nor read.
std::optional<std::string> readFile(const std::u16string& path, std::size_t maxBytes);

// Appends the bytes at the end of the file in one write, creating the file where it is missing
// (this account's alone, or readable and writable by the folder's group where `forGroup`):
// writers in several threads or processes at once each add their bytes whole, never over
// another's, so that an entry can be appended without reading and saving the file again.
// Nothing but a plain file of one name is written to: a link, a FIFO, a device or a second name
// of another file at the name is refused (ELOOP / EINVAL / EMLINK), never followed or waited
// on. 0 or the system's code (ENOSPC where only part of the bytes went in).
int appendToFile(const std::u16string& path, std::string_view bytes, bool forGroup = false);

// The last `maxBytes` of a plain file (all of it where it is shorter), read without following a
// link or waiting on a FIFO at the name; nullopt where it cannot be read.
std::optional<std::string> readFileTail(const std::u16string& path, std::size_t maxBytes);

// True only for an existing file that is not a folder; links are followed, and an open or
// locked file counts.
bool fileExists(const std::u16string& path);

// True for an existing folder (links followed).
bool directoryExists(const std::u16string& path);

// 0 when the file can be opened for reading, else the system's code.
int readError(const std::u16string& path);

// The first `count` bytes of a plain file (all of it when it is shorter); nullopt, with the
// system's code in `error`, when it cannot be read.
std::optional<std::string> readFileStart(const std::u16string& path, std::size_t count,
                                         int& error);

// 0 when the folder can be entered (a process can be started in it), else the system's code.
int folderEntryError(const std::u16string& path);

// True for a program this process could start: on POSIX a regular file with the execute right,
// on Windows an existing file.
bool isRunnableFile(const std::u16string& path);

// Whether a program may be run: there, runnable, and put and kept there by nobody but this
// account and the administrator. On POSIX every name on its way (each folder, each link and the
// file a link leads to) belongs to one of them, no folder on the way lets others change its
// names (unless it is sticky, where nobody changes a name of another's), and the program itself
// is writable by nobody else: a link in a folder others may write was chosen by one of them,
// whatever it leads to. On Windows the program and its folder grant no right to change them to
// every user (Everyone, Users, Authenticated Users).
enum class ProgramTrust { Missing, Trusted, OthersMayChange };
struct ProgramCheck {
    ProgramTrust trust = ProgramTrust::Missing;
    // OthersMayChange: the name (the program, a folder or a link on its way) that others may
    // change.
    std::u16string culprit;
};
ProgramCheck checkProgram(const std::u16string& path);

// Lets the folder's group create and remove names in it too, new ones taking that group
// (mode 2770): the database folders of an installation several operators share.
void shareWithGroup(const std::u16string& folder);

// Whether this account may create files in the folder.
bool isWritableFolder(const std::u16string& path);

// Makes the folder and any missing folder above it, each only this account may enter. A link
// at any of those names, or a folder another account owns or may write into, is refused.
// Returns 0 or the system's code.
int ensurePrivateFolder(const std::u16string& path);

// A secret (a password) in a file that only this account may read, made in a private folder of
// the system's temporary place and removed with this object: handed to a tool by its name, the
// secret never stands on a command line, which every user of the machine can read. Where a tool
// can read it on its standard input, that is better still: no file at all (RunOptions).
// The folder of each secret is named after the process that made it; those of processes that
// have ended (killed before they could remove them) are removed by the next one.
class SecretFile {
public:
    // Throws OsError when the file cannot be made.
    explicit SecretFile(std::u16string_view secret);
    ~SecretFile();
    SecretFile(const SecretFile&) = delete;
    SecretFile& operator=(const SecretFile&) = delete;
    const std::u16string& path() const { return path_; }
    // Removes it now, once the tool has read it (from any thread). A folder the system would not
    // remove yet (Windows, while the tool still holds the file) goes with the object.
    void remove();
    // Removes it as soon as another process has opened it (Linux), and in any case `limitMs`
    // after this call; to be called before the tool starts. Whether the limit came first is
    // told by removedAtLimit().
    void removeOnceOpened(std::int64_t limitMs);
    bool removedAtLimit() const { return removedAtLimit_.load(); }
    // Removes what runs that were killed before they could remove their secrets left.
    static void removeLeftovers();

private:
    struct Watch;
    // The platform's part: the bytes in a new file at `path`, only this account's, never through
    // anything at the name. 0 or the system's code.
    static int writeNewFile(const std::u16string& path, std::string_view bytes);
    // The folder and the file, for the constructor (which each platform defines, where its Watch
    // is known).
    void create(std::u16string_view secret);
    static std::u16string secretFolderPrefix();
    static void removeSecretsOfEndedRuns(const std::u16string& base);
    std::u16string folder_;
    std::u16string path_;
    std::mutex mutex_;
    bool removed_ = false;
    bool folderLeft_ = false;
    std::atomic<bool> removedAtLimit_ = false;
    std::unique_ptr<Watch> watch_;
};

// True for an existing plain file (links followed): a FIFO or a device is no backup.
bool isPlainFile(const std::u16string& path);
// The room left for this account on the file system that holds the folder; nullopt where it
// cannot be told.
std::optional<std::uint64_t> freeSpace(const std::u16string& folder);
// The size of a file in bytes; nullopt where it cannot be seen.
std::optional<std::uint64_t> fileSize(const std::u16string& path);

// Renames a file, replacing whatever is at the target. Returns 0 or the system's error code.
int replaceFile(const std::u16string& from, const std::u16string& to);

class FileLock;
// replaceFile for a target this process holds (holdIfUnused): on POSIX the hold stays through
// the rename; Windows refuses to replace a file that has an open handle, so there the hold goes
// just before the rename.
int replaceHeldFile(const std::u16string& from, const std::u16string& to, FileLock& hold);

// Removes a file. Returns 0 (also when there was none) or the system's error code.
int removeFile(const std::u16string& path);

// Removes a folder only when it is empty (a database folder this run made for nothing).
void removeEmptyFolder(const std::u16string& path);

// One level only. Returns 0 when the folder was made, else the system's error code (also when
// it exists already).
int createDirectory(const std::u16string& path);

// Entries of folder matching "*<suffix>" (letter case not counting): plain files by name,
// folders as "[name]"; no hidden or system entries; sorted. Throws OsError when the folder
// cannot be read.
std::vector<std::u16string> listEntries(const std::u16string& folder, std::u16string_view suffix);

// Whether two paths name the same file by the file system's rule for letter case: exact on
// POSIX, case-insensitive on Windows.
bool sameFileName(std::u16string_view a, std::u16string_view b);

// What a name is, without following a link at it.
enum class EntryKind { Missing, File, Directory, Link, Other };
EntryKind entryKind(const std::u16string& path);

// Which file a path leads to (links followed): the same identity means the same file, whatever
// its names. nullopt when there is none or it cannot be read.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> fileIdentity(const std::u16string& path);

// Which file, how long, and when it was last written: the same stamp means the file has not
// been written since (nobody attached and changed a database meanwhile).
struct FileStamp {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // the system's own count
    // When the file's contents or its entry last changed, which no program can set back (POSIX
    // ctime; Windows' change time): a written file whose modification time was put back still
    // differs here.
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> fileStamp(const std::u16string& path);
// When the file was last written, in seconds since 1970 (UTC); nullopt where it cannot be told.
std::optional<std::int64_t> modifiedTime(const std::u16string& path);

// A file held open for reading, so that what is read and stamped through it is the file that
// was opened, whatever its name leads to afterwards. Only a plain file is held, opened without
// waiting (a FIFO at the name would wait for a writer for ever). On Windows others may read,
// rename and delete it meanwhile, but not write it: nobody changes a backup while it is read.
class HeldFile {
public:
    HeldFile() = default;
    HeldFile(HeldFile&& other) noexcept : handle_(other.take()) {}
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() { close(); }

    bool held() const { return handle_ != -1; }
    // The file's stamp as it is now, taken from the file itself, not from its name.
    std::optional<FileStamp> stamp() const;
    // Reads up to `size` bytes at `offset`: the count, 0 at the end, -1 on an error (its code in
    // `error`).
    std::int64_t readAt(std::uint64_t offset, char* into, std::size_t size, int& error) const;
    // A handle of its own on the same file (not on its name), for a reader that reads on in
    // order while another reads at offsets.
    HeldFile another() const;
    // The native handle (a descriptor on POSIX); take() hands it over to whoever closes it.
    std::intptr_t handle() const { return handle_; }
    std::intptr_t take() noexcept {
        const std::intptr_t handle = handle_;
        handle_ = -1;
        return handle;
    }

    // Holds this native handle (the platform's own functions make one).
    explicit HeldFile(std::intptr_t handle) : handle_(handle) {}

private:
    void close() noexcept;
    std::intptr_t handle_ = -1;
};
// Opens a file to hold it: not held, with the system's code in `error`, where it cannot be opened
// or is no plain file (EINVAL / ERROR_INVALID_PARAMETER).
HeldFile holdForReading(const std::u16string& path, int& error);

// Renames a file to a name that must not exist: nothing already there is ever replaced. 0 or
// the system's code (EEXIST / ERROR_ALREADY_EXISTS when the name is taken).
int moveToNewName(const std::u16string& from, const std::u16string& to);

// The account that owns a file or folder, by its name; empty where it cannot be told.
std::u16string ownerName(const std::u16string& path);
// The account this program runs as, by its name (its number where it has none).
std::u16string accountName();

// An exclusive lock on a file, held until the object dies (flock / LockFileEx). The file is
// only a place to lock: nothing is ever written to it. A lock file of the tool's own goes with
// its lock (POSIX: its name is removed while the lock is still held; Windows: it is opened to
// be deleted on close). The handle is kept as a number here, so that no includer gets the
// platform's headers; each platform closes it through its UniqueFd or UniqueHandle.
class FileLock {
public:
    FileLock() = default;
    explicit FileLock(std::intptr_t handle, std::string removeOnRelease = {})
        : handle_(handle), removeOnRelease_(std::move(removeOnRelease)) {}
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();
    bool held() const { return handle_ != -1; }
    // Whether a lock file of the tool's own still has its name (someone may have removed it,
    // and another run may then hold a new one). Always true for other locks and on Windows,
    // where the file cannot be removed while it is held without ending in the same.
    bool stillNamed() const;
    // The native handle (a descriptor on POSIX), for the copy of a held database.
    std::intptr_t handle() const { return handle_; }
    void reset() noexcept { release(); }

private:
    void release() noexcept;
    std::intptr_t handle_ = -1;
    std::string removeOnRelease_;  // native name of a lock file that goes with the lock
};

struct LockAttempt {
    FileLock lock;      // held when the attempt succeeded
    bool busy = false;  // another holder has it
    int error = 0;      // the system's code when the file could not be opened or locked
    // Something that is no lock file (a folder, a link, a FIFO, a second name of a file) stands
    // at the name and could not be removed.
    bool planted = false;
};
// Takes the lock without waiting. The file is created when missing, readable by every operator
// whatever the umask (a lock left by a killed run must not shut the others out). A link at its
// name, a FIFO, a device, a second name of a file or a file this account cannot read (every
// run makes its lock file readable by all) is never followed: that name is removed (a link's
// own, never what it leads to) and the lock taken on a new file, so that nothing planted there
// blocks a restore; a folder stays and is told (`planted`). The lock counts only while
// its file still has the name: a run that took it on a file another run has just removed tries
// again on the new one. The file is removed when the lock goes.
LockAttempt tryLockFile(const std::u16string& path);

// The database held so that nobody can open it meanwhile, when nobody has it open now: on POSIX a
// flock (Firebird takes one on every database it opens and refuses to attach while another is
// held), on Windows a handle that shares reading and deletion only (Firebird opens its databases
// for writing). A link or anything but a plain file at the name is an error (ELOOP/EINVAL), and
// so is a file this account cannot open: a rename needs rights on the folder only, so a file
// that cannot be looked at is never taken for unused.
struct ExclusiveUse {
    FileLock lock;         // held when nobody else had the file open
    bool missing = false;  // there is no file at the name
    bool inUse = false;    // another process has it open
    int error = 0;         // the system's code when it could not be looked at
    bool held() const { return lock.held(); }
};
ExclusiveUse holdIfUnused(const std::u16string& path);

// Makes a new folder in `parent`, named `prefix` and random characters, that only this account
// may create names in (mode 0700; Windows: inherits the parent's rights, see FilesWin32).
// `alsoFor` names a further local account that must write there (a database server's), or is
// empty. Returns 0 and the path in `made`, or the system's error code.
int makePrivateFolder(const std::u16string& parent, std::u16string_view prefix,
                      const std::u16string& alsoFor, std::u16string& made);

// A prefix for folders of this process's own: `prefix`, its process id and "-".
std::u16string processFolderPrefix(std::u16string_view prefix);
// A file the program saves whole is first written beside its name, as NAME.obnova-<pid>-…: the
// start of that name, and the removal of those a killed run left (never a running one's).
std::u16string savedFilePrefix(const std::u16string& path);
void removeSavesOfEndedRuns(const std::u16string& path);
// Whether a folder named with processFolderPrefix (the last part of `path`) was left by a
// process that no longer runs, or has no process id in its name (a run that did not write one).
bool leftByAnEndedProcess(std::u16string_view path, std::u16string_view prefix);

// Removes a folder of plain entries made by makePrivateFolder: each entry as a name (a link
// is removed, never followed), then the folder. Returns 0 or the first error.
int removePrivateFolder(const std::u16string& path);

// The folders of `parent` whose names start with `prefix` and that this account owns.
std::vector<std::u16string> ownFoldersStartingWith(const std::u16string& parent,
                                                   std::u16string_view prefix);
// The same, owned by other accounts (on a system installation, other operators' runs).
std::vector<std::u16string> othersFoldersStartingWith(const std::u16string& parent,
                                                      std::u16string_view prefix);

// A second name for an existing plain file (a hard link), or where the file system refuses
// links, a copy under that name that no more accounts may read than the file itself. A link at
// `existing` is refused (ELOOP), never followed. `newName` must not exist: it is created
// exclusively, never through a link. A copy stops when `stop` is given, and what was copied
// goes. Returns 0 or the system's error code (ECANCELED / ERROR_CANCELLED for a stop).
int linkOrCopy(const std::u16string& existing, const std::u16string& newName,
               const StopToken* stop = nullptr);
// The copy alone, as linkOrCopy makes it where links are refused.
int copyPlainFile(const std::u16string& existing, const std::u16string& newName,
                  const StopToken* stop = nullptr);
// The code a copy stopped on request ends with.
int cancelledCode();

// Sort order of the listing: letter case does not count, ties broken by code unit.
bool listingLess(const std::u16string& a, const std::u16string& b);

}  // namespace platform
