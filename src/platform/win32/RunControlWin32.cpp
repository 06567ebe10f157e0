#include <windows.h>
#include <tlhelp32.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/RunControl.h"
#include "platform/StopToken.h"
#include "platform/win32/RunningChild.h"
#include "platform/win32/UniqueHandle.h"

namespace platform {
namespace {

std::uint64_t creationTime(HANDLE process) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The processes started by `root` and by those it started, as a snapshot shows them. A process
// id is reused once its process is gone: only a process made after its parent counts as its
// child.
void endDescendants(const RunningChild& root) {
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) return;
    std::vector<PROCESSENTRY32W> entries;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        entries.push_back(entry);
    }
    std::vector<std::pair<DWORD, std::uint64_t>> parents{{root.id, creationTime(root.process)}};
    for (size_t next = 0; next < parents.size(); ++next) {
        const auto [parent, parentCreated] = parents[next];
        for (const PROCESSENTRY32W& candidate : entries) {
            if (candidate.th32ParentProcessID != parent || candidate.th32ProcessID == parent) continue;
            const UniqueHandle process(OpenProcess(
                PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, candidate.th32ProcessID));
            if (!process.valid()) continue;
            const std::uint64_t created = creationTime(process.get());
            if (created < parentCreated) continue;
            parents.emplace_back(candidate.th32ProcessID, created);
            TerminateProcess(process.get(), kEndedExitCode);
        }
    }
}

}  // namespace

void endChild(const RunningChild& child) {
    if (!child.process) return;
    if (child.job && TerminateJobObject(child.job, kEndedExitCode)) return;
    endDescendants(child);
    TerminateProcess(child.process, kEndedExitCode);
}

struct RunControl::State {
    std::mutex mutex;
    RunningChild child;
    // The child's handle of the file last asked about, once found, and when it was last looked
    // for in vain.
    std::u16string file;
    std::optional<FileIdentity> identity;
    HANDLE handle = nullptr;
    ULONGLONG lastSearch = 0;
};

RunControl::RunControl(StopToken* stop) : state_(std::make_unique<State>()), stop_(stop) {
    if (stop_) stop_->watch(this);
}

RunControl::~RunControl() {
    if (stop_) stop_->unwatch(this);
}

void RunControl::end() {
    const std::lock_guard lock(state_->mutex);
    endChild(state_->child);
}

void RunControl::attach(const RunningChild& child) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->child = child;
    }
    // A stop given before the child was known here ends it now.
    if (stop_ && stop_->requested()) end();
}

void RunControl::detach() {
    const std::lock_guard lock(state_->mutex);
    state_->child = {};
    state_->handle = nullptr;
}

namespace {

// A duplicate of the child's handle `value`, where it is a file's on disk: it shares the
// child's file position. Closed by the caller.
UniqueHandle fileHandleOf(HANDLE process, HANDLE value) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(process, value, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return UniqueHandle(nullptr);
    }
    UniqueHandle duplicate(copy);
    // Pipes and consoles are never asked anything more: a query of theirs may wait.
    if (GetFileType(duplicate.get()) != FILE_TYPE_DISK) return UniqueHandle(nullptr);
    return duplicate;
}

bool isFile(HANDLE handle, const FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(handle, &info) &&
           FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow} == identity;
}

// Handle values are multiples of four; a tool like gbak holds a few dozen.
constexpr std::uintptr_t kHandleValuesSearched = 4 * 4096;
constexpr ULONGLONG kSearchAgainMs = 2000;

}  // namespace

std::optional<std::uint64_t> RunControl::bytesRead(const std::u16string& file) {
    const std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (!s.child.process) return std::nullopt;
    if (s.file != file) {
        s.file = file;
        s.identity = fileIdentity(file);
        s.handle = nullptr;
        s.lastSearch = 0;
    }
    // The read position of the child's own handle of the file: what it has read of it.
    if (s.identity) {
        UniqueHandle duplicate = s.handle ? fileHandleOf(s.child.process, s.handle)
                                          : UniqueHandle(nullptr);
        if (!duplicate.valid() || !isFile(duplicate.get(), *s.identity)) {
            duplicate = UniqueHandle(nullptr);
            s.handle = nullptr;
            const ULONGLONG now = GetTickCount64();
            if (s.lastSearch == 0 || now - s.lastSearch >= kSearchAgainMs) {
                s.lastSearch = now;
                for (std::uintptr_t value = 4; value < kHandleValuesSearched; value += 4) {
                    UniqueHandle candidate =
                        fileHandleOf(s.child.process, reinterpret_cast<HANDLE>(value));
                    if (candidate.valid() && isFile(candidate.get(), *s.identity)) {
                        s.handle = reinterpret_cast<HANDLE>(value);
                        duplicate = std::move(candidate);
                        break;
                    }
                }
            }
        }
        LARGE_INTEGER position{};
        if (duplicate.valid() && SetFilePointerEx(duplicate.get(), {}, &position, FILE_CURRENT)) {
            if (position.QuadPart <= 0) return std::nullopt;
            return static_cast<std::uint64_t>(position.QuadPart);
        }
    }
    // Else what the child has read in all: the backup, by far the most of it during the data.
    IO_COUNTERS counters{};
    if (!GetProcessIoCounters(s.child.process, &counters) || counters.ReadTransferCount == 0) {
        return std::nullopt;
    }
    return counters.ReadTransferCount;
}

}  // namespace platform
