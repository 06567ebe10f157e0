#include <windows.h>
#include <tlhelp32.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/RunControl.h"
#include "platform/win32/ProcessTimes.h"
#include "platform/win32/RunningChild.h"
#include "platform/win32/UniqueHandle.h"

namespace platform {
namespace {

// Ends the processes started by `root` and by those it started, as snapshots show them, until
// a snapshot shows none: the root is ended first, so that it starts no more meanwhile. A process
// id is reused once its process is gone: only a process made after its parent counts as its
// child.
void endDescendants(const RunningChild& root, std::uint64_t rootCreated) {
    for (int round = 0; round < 10; ++round) {
        const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot.valid()) return;
        std::vector<PROCESSENTRY32W> entries;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
             more = Process32NextW(snapshot.get(), &entry)) {
            entries.push_back(entry);
        }
        bool ended = false;
        std::vector<std::pair<DWORD, std::uint64_t>> parents{{root.id, rootCreated}};
        for (size_t next = 0; next < parents.size(); ++next) {
            const auto [parent, parentCreated] = parents[next];
            for (const PROCESSENTRY32W& candidate : entries) {
                if (candidate.th32ParentProcessID != parent || candidate.th32ProcessID == parent) {
                    continue;
                }
                const UniqueHandle process(OpenProcess(
                    PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                    candidate.th32ProcessID));
                if (!process.valid()) continue;
                const std::uint64_t created = creationTimeOf(process.get()).value_or(0);
                if (created < parentCreated) continue;
                parents.emplace_back(candidate.th32ProcessID, created);
                // One that has already ended does not count as ended now.
                if (WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
                    TerminateProcess(process.get(), kEndedExitCode);
                    ended = true;
                }
            }
        }
        if (!ended) return;
    }
}

}  // namespace

void endChild(const RunningChild& child) {
    if (!child.process) return;
    if (child.job && TerminateJobObject(child.job, kEndedExitCode)) return;
    const std::uint64_t created = creationTimeOf(child.process).value_or(0);
    TerminateProcess(child.process, kEndedExitCode);
    endDescendants(child, created);
}

// Only what the child has read in all: its handles are its own, and a duplicate of one made by
// its value (a handle of another process, or one it has since closed) is never taken. Where the
// tool reads the backup on its standard input, the part read is what this process has fed it
// (RunControl), and the I/O counters are not asked.
std::optional<std::uint64_t> systemBytesRead(const RunningChild& child, const std::u16string&,
                                             ReadLookCache&) {
    IO_COUNTERS counters{};
    if (!child.process || !GetProcessIoCounters(child.process, &counters) ||
        counters.ReadTransferCount == 0) {
        return std::nullopt;
    }
    return counters.ReadTransferCount;
}

}  // namespace platform
