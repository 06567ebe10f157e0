#include <windows.h>

#include <mutex>
#include <optional>
#include <vector>

#include "platform/Process.h"
#include "platform/win32/SafeOpenWin32.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WinText.h"

namespace platform {
namespace {

// The longest command line CreateProcessW takes, terminating zero included.
constexpr size_t kMaxCommandLine = 32767;

using Handle = UniqueHandle;

Handle openInheritable(const wchar_t* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return Handle(CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The job every child of this process runs in: closed by the system when this process ends,
// however it ends, and every process in it then ends too, so that a tool killed alone leaves no
// gbak restoring into its folder. Null where no job can be made (the child then runs free).
HANDLE childrenJob() {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (!made) return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            CloseHandle(made);
            return HANDLE(nullptr);
        }
        return made;
    }();
    return job;
}

// Whether the ANSI code page holds the text exactly (no best fit, no substitute).
bool inAnsiCodePage(std::u16string_view text) {
    if (text.empty()) return true;
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS,
                                         reinterpret_cast<const wchar_t*>(text.data()),
                                         static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         &usedDefault);
    return size > 0 && !usedDefault;
}

}  // namespace

std::optional<std::u16string> pathForAnsiProgram(const std::u16string& path) {
    if (inAnsiCodePage(path)) return path;
    // The short form of the longest part that exists, the names after it as they are.
    for (size_t cut = path.size(); cut != std::u16string::npos && cut > 2;
         cut = path.find_last_of(u"\\/", cut - 1)) {
        const std::u16string head = path.substr(0, cut);
        const DWORD size = GetShortPathNameW(wide(head), nullptr, 0);
        if (size == 0) continue;
        std::vector<wchar_t> buffer(size);
        const DWORD n = GetShortPathNameW(wide(head), buffer.data(), size);
        if (n == 0 || n >= size) continue;
        const std::u16string candidate = fromWide(buffer.data(), n) + path.substr(cut);
        if (inAnsiCodePage(candidate)) return candidate;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<char16_t> characterNoToolCanTake(const std::u16string& path) {
    if (pathForAnsiProgram(path)) return std::nullopt;
    for (const char16_t c : path) {
        if (!inAnsiCodePage(std::u16string_view(&c, 1))) return c;
    }
    return std::nullopt;
}

RunResult runAndWait(const Command& original, const RunOptions& options) {
    // Paths in the form the tool's ANSI command line carries whole.
    Command command = original;
    for (Argument& argument : command.arguments) {
        if (!argument.isPath) continue;
        if (auto form = pathForAnsiProgram(argument.text)) argument.text = std::move(*form);
    }
    const std::u16string line = renderWindowsCommandLine(command);
    if (command.program.empty() || line.size() + 1 > kMaxCommandLine) return {};
    // CreateProcessW may write into its command line.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');

    Handle input = options.inputFile.empty()
                       ? openInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING)
                       : openInheritable(wide(options.inputFile), GENERIC_READ, OPEN_EXISTING);
    if (!options.inputFile.empty() && !input.valid()) return {};
    // With an output file the child writes into a pipe that this side reads: into the file as
    // it comes, and the last bytes kept, so that its words are known even when the file cannot
    // be written (a full disk).
    const bool capture = !options.outputFile.empty();
    std::optional<SavedFile> log;
    int logError = 0;
    Handle readEnd;
    Handle output;
    if (capture) {
        log.emplace(options.outputFile);
        logError = log->create();
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE r = nullptr;
        HANDLE w = nullptr;
        if (!CreatePipe(&r, &w, &sa, 0)) return {};
        readEnd = Handle(r);
        output = Handle(w);
        SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    } else {
        output = openInheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = options.show;

    // Only these two handles reach the child; nothing else of ours is inherited.
    HANDLE inherited[2] = {input.get(), output.get()};
    std::vector<char> attributeStorage;
    // Suspended until it is in the job, so that nothing it starts escapes it.
    DWORD flags = CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED;
    BOOL inherit = FALSE;
    if (input.valid() && output.valid()) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributeStorage.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStorage.data());
        if (InitializeProcThreadAttributeList(list, 1, 0, &size) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                      sizeof inherited, nullptr, nullptr)) {
            startup.lpAttributeList = list;
            startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
            startup.StartupInfo.hStdInput = input.get();
            startup.StartupInfo.hStdOutput = output.get();
            startup.StartupInfo.hStdError = output.get();
            flags |= EXTENDED_STARTUPINFO_PRESENT;
            inherit = TRUE;
        }
    }
    // Without its handles the child could not be heard; it is not started blind.
    if (capture && !inherit) return {};

    const wchar_t* folder =
        options.workingDirectory.empty() ? nullptr : wide(options.workingDirectory);
    PROCESS_INFORMATION process{};
    const BOOL created = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, inherit, flags,
                                        nullptr, folder, &startup.StartupInfo, &process);
    if (startup.lpAttributeList) DeleteProcThreadAttributeList(startup.lpAttributeList);
    if (!created) return {};
    if (const HANDLE job = childrenJob()) AssignProcessToJobObject(job, process.hProcess);
    if (options.control) options.control->attach(reinterpret_cast<std::intptr_t>(process.hProcess));
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    // Only the child holds the write end now: reading ends when it has closed it.
    output = Handle();
    RunResult result{true, -1, {}, logError};
    if (capture) {
        char chunk[8192];
        DWORD n = 0;
        while (ReadFile(readEnd.get(), chunk, sizeof chunk, &n, nullptr) && n > 0) {
            result.outputTail.append(chunk, n);
            if (result.outputTail.size() > kOutputTailBytes) {
                result.outputTail.erase(0, result.outputTail.size() - kOutputTailBytes);
            }
            if (options.onOutput) options.onOutput(std::string_view(chunk, n));
            DWORD written = 0;
            if (log && log->valid() &&
                (!WriteFile(log->get(), chunk, n, &written, nullptr) || written != n)) {
                // A full disk: the rest is not written, but still read and kept.
                result.outputFileError = static_cast<int>(GetLastError());
                log.reset();
            }
        }
    }
    if (log && log->valid()) {
        if (const int error = log->commit(); error != 0 && result.outputFileError == 0) {
            result.outputFileError = error;
        }
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    if (options.control) options.control->detach();
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.hProcess, &exitCode)) result.exitCode = static_cast<int>(exitCode);
    CloseHandle(process.hProcess);
    return result;
}

std::u16string decodeToolOutput(std::string_view bytes) {
    // Console tools write in the console's code page.
    if (bytes.empty()) return {};
    const int n = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, 0);
    if (n <= 0) return {};
    std::u16string text(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()),
                        reinterpret_cast<wchar_t*>(text.data()), n);
    return text;
}

std::u16string toolFileName(std::u16string_view baseName) {
    return std::u16string(baseName) + u".exe";
}

std::u16string locateTool(const std::u16string& folder, const std::u16string& name, bool) {
    return folder + name;
}

struct RunControl::State {
    mutable std::mutex mutex;
    Handle child;
    bool stop = false;
};

RunControl::RunControl() : state_(std::make_unique<State>()) {}
RunControl::~RunControl() = default;

namespace {

// The exit status of a stopped tool (as a POSIX shell reports SIGKILL).
constexpr UINT kStoppedExitCode = 137;

// Ends the child and whatever it started: everything in the children's job, which holds the one
// running child of this program and its descendants (the job itself stays for later children).
void stopChild(HANDLE child) {
    if (const HANDLE job = childrenJob(); job && TerminateJobObject(job, kStoppedExitCode)) return;
    TerminateProcess(child, kStoppedExitCode);
}

}  // namespace

void RunControl::requestStop() {
    const std::lock_guard lock(state_->mutex);
    state_->stop = true;
    if (state_->child.valid()) stopChild(state_->child.get());
}

bool RunControl::stopRequested() const {
    const std::lock_guard lock(state_->mutex);
    return state_->stop;
}

void RunControl::attach(std::intptr_t child) {
    const std::lock_guard lock(state_->mutex);
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(child), GetCurrentProcess(),
                        &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        state_->child = Handle(copy);
    }
    if (state_->stop) stopChild(reinterpret_cast<HANDLE>(child));
}

void RunControl::detach() {
    const std::lock_guard lock(state_->mutex);
    state_->child = Handle();
}

std::optional<std::uint64_t> RunControl::bytesRead(const std::u16string&) {
    const std::lock_guard lock(state_->mutex);
    IO_COUNTERS counters{};
    // What the child has read in all: the backup, by far the most of it during the data.
    if (!state_->child.valid() || !GetProcessIoCounters(state_->child.get(), &counters) ||
        counters.ReadTransferCount == 0) {
        return std::nullopt;
    }
    return counters.ReadTransferCount;
}

std::u16string databaseServerAccount() { return {}; }

std::uint32_t currentProcessId() { return GetCurrentProcessId(); }

bool processRuns(std::uint32_t id) {
    const Handle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    if (!process.valid()) return GetLastError() == ERROR_ACCESS_DENIED;
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace platform
