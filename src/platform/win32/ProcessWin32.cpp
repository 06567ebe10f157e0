#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ChildRun.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TimeLimit.h"
#include "platform/RunningChild.h"
#include "platform/win32/ProcessTimes.h"
#include "platform/win32/SavedFile.h"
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

// A job of the child's own, closed by the system when this process ends however it ends:
// every process in it then ends too, so that a tool killed alone leaves no gbak restoring into
// its folder. Null where none can be made or the child cannot join it.
std::atomic<bool> gRefuseJobs = false;

UniqueHandle jobFor(HANDLE process) {
    if (gRefuseJobs) return UniqueHandle(nullptr);
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job.valid()) return UniqueHandle(nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits) ||
        !AssignProcessToJobObject(job.get(), process)) {
        return UniqueHandle(nullptr);
    }
    return job;
}

bool isAbsolute(const std::u16string& path) {
    const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    return path.size() >= 3 && ((path[1] == u':' && separator(path[2])) ||
                                (separator(path[0]) && separator(path[1])));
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

// The pipe a file is fed through: large enough that the feeder keeps ahead of the child.
constexpr DWORD kFeedPipeBytes = 1 << 16;

// The feeder's side of a Windows pipe.
struct HandlePipe {
    using Handle = UniqueHandle;
    static void onFeedThread() {}
    static std::ptrdiff_t read(Handle& source, char* buffer, std::size_t size) {
        DWORD n = 0;
        if (!ReadFile(source.get(), buffer, static_cast<DWORD>(size), &n, nullptr)) return -1;
        return static_cast<std::ptrdiff_t>(n);
    }
    static std::size_t write(Handle& pipe, const char* bytes, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            DWORD w = 0;
            if (!WriteFile(pipe.get(), bytes + done, static_cast<DWORD>(size - done), &w, nullptr)) {
                break;
            }
            done += w;
        }
        return done;
    }
    static std::uint64_t waiting(const Handle& peek) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(peek.get(), nullptr, 0, nullptr, &waiting, nullptr)) return 0;
        return waiting;
    }
};

}  // namespace

std::optional<std::u16string> pathForAnsiProgram(const std::u16string& path) {
    if (inAnsiCodePage(path)) return path;
    // The short form of the longest part that exists, the names after it as they are.
    for (size_t cut = path.size(); cut != std::u16string::npos && cut > 2;
         cut = path.find_last_of(kSeparators, cut - 1)) {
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

namespace {

// The child's standard input: NUL, a file, bytes written into a pipe before it starts, or a file
// fed through a pipe as it reads (then the feeder's source, its end and a read end of this
// process's own, to see what still waits in the pipe). False where it cannot be had.
struct ChildInput {
    Handle input;
    Handle feedSource;
    Handle feedEnd;
    Handle feedPeek;
};
bool openChildInput(const RunOptions& options, ChildInput& in) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (!options.inputFeed.empty()) {
        in.feedSource =
            options.inputFeedFrom
                ? Handle(reinterpret_cast<HANDLE>(options.inputFeedFrom->another().take()))
                : Handle(CreateFileW(wide(options.inputFeed), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!in.feedSource.valid() || GetFileType(in.feedSource.get()) != FILE_TYPE_DISK) {
            return false;
        }
        if (!CreatePipe(&r, &w, &sa, kFeedPipeBytes)) return false;
        in.input = Handle(r);
        in.feedEnd = Handle(w);
        SetHandleInformation(in.feedEnd.get(), HANDLE_FLAG_INHERIT, 0);
        HANDLE peek = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), r, GetCurrentProcess(), &peek, 0, FALSE,
                             DUPLICATE_SAME_ACCESS)) {
            return false;
        }
        in.feedPeek = Handle(peek);
        return true;
    }
    if (!options.inputBytes.empty()) {
        // Written whole before the child starts (it fits the pipe), then the end: nobody waits.
        if (options.inputBytes.size() > kMaxInputBytes) return false;
        if (!CreatePipe(&r, &w, &sa, static_cast<DWORD>(kMaxInputBytes))) return false;
        in.input = Handle(r);
        const Handle writeEnd(w);
        DWORD written = 0;
        return WriteFile(writeEnd.get(), options.inputBytes.data(),
                         static_cast<DWORD>(options.inputBytes.size()), &written, nullptr) &&
               written == options.inputBytes.size();
    }
    in.input = options.inputFile.empty()
                   ? openInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING)
                   : openInheritable(wide(options.inputFile), GENERIC_READ, OPEN_EXISTING);
    return options.inputFile.empty() || in.input.valid();
}

// Where the child writes: NUL, or a pipe this side reads, into the log file as it comes, with
// the last bytes kept, so that its words are known even when the file cannot be written (a full
// disk). The log's preamble is written first.
struct ChildOutputEnds {
    bool capture = false;
    Handle readEnd;
    Handle output;
    std::optional<SavedFile> log;
    int logError = 0;
};
bool openChildOutput(const RunOptions& options, ChildOutputEnds& out) {
    out.capture = !options.outputFile.empty() || options.keepOutput;
    if (!options.outputFile.empty()) {
        out.log.emplace(options.outputFile);
        out.logError = out.log->create();
        DWORD written = 0;
        if (out.logError == 0 && !options.outputPreamble.empty() &&
            (!WriteFile(out.log->get(), options.outputPreamble.data(),
                        static_cast<DWORD>(options.outputPreamble.size()), &written, nullptr) ||
             written != options.outputPreamble.size())) {
            out.logError = static_cast<int>(GetLastError());
        }
    }
    if (!out.capture) {
        out.output = openInheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
        return true;
    }
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (!CreatePipe(&r, &w, &sa, 0)) return false;
    out.readEnd = Handle(r);
    out.output = Handle(w);
    SetHandleInformation(out.readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    return true;
}

// This process's environment with the options' variables on top, as a block CreateProcessW
// takes (UTF-16, sorted by name without regard to case); empty where nothing is added, so that
// the child inherits as it is.
std::vector<wchar_t> environmentBlock(const RunOptions& options) {
    std::vector<wchar_t> block;
    if (options.environment.empty()) return block;
    std::vector<std::wstring> entries;
    const auto upper = [](std::wstring text) {
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
        return text;
    };
    std::vector<std::wstring> names;
    for (const auto& entry : options.environment) {
        names.push_back(upper(std::wstring(entry.first.begin(), entry.first.end())) + L"=");
        entries.push_back(std::wstring(entry.first.begin(), entry.first.end()) + L"=" +
                          std::wstring(entry.second.begin(), entry.second.end()));
    }
    if (wchar_t* inherited = GetEnvironmentStringsW()) {
        for (const wchar_t* at = inherited; *at; at += wcslen(at) + 1) {
            const std::wstring text(at);
            const std::wstring upperText = upper(text);
            const bool replaced = std::any_of(names.begin(), names.end(), [&](const std::wstring& n) {
                return upperText.compare(0, n.size(), n) == 0;
            });
            if (!replaced) entries.push_back(text);
        }
        FreeEnvironmentStringsW(inherited);
    }
    // "=C:=C:\\" and the like (each drive's folder) stay first, as the system keeps them.
    std::stable_sort(entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
        if ((a[0] == L'=') != (b[0] == L'=')) return a[0] == L'=';
        return upper(a.substr(0, a.find(L'=', 1))) < upper(b.substr(0, b.find(L'=', 1)));
    });
    for (const std::wstring& entry : entries) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

// Starts the child suspended (so that it is in its job before it can start anything), hidden in
// a new console, with these two handles alone inherited. False where it did not start, or would
// have started without the output it must be heard through.
bool startSuspended(const Command& command, std::vector<wchar_t>& line, const RunOptions& options,
                    HANDLE input, HANDLE output, bool capture, PROCESS_INFORMATION& process) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = options.show;
    HANDLE inherited[2] = {input, output};
    std::vector<char> attributeStorage;
    DWORD flags = CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED;
    BOOL inherit = FALSE;
    if (input && input != INVALID_HANDLE_VALUE && output && output != INVALID_HANDLE_VALUE) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributeStorage.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStorage.data());
        if (InitializeProcThreadAttributeList(list, 1, 0, &size) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                      sizeof inherited, nullptr, nullptr)) {
            startup.lpAttributeList = list;
            startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
            startup.StartupInfo.hStdInput = input;
            startup.StartupInfo.hStdOutput = output;
            startup.StartupInfo.hStdError = output;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
            inherit = TRUE;
        }
    }
    if (capture && !inherit) return false;
    const wchar_t* folder =
        options.workingDirectory.empty() ? nullptr : wide(options.workingDirectory);
    std::vector<wchar_t> environment = environmentBlock(options);
    if (!environment.empty()) flags |= CREATE_UNICODE_ENVIRONMENT;
    // The program by its path alone: a tool is never searched for once it was found.
    const BOOL created = CreateProcessW(wide(command.program), line.data(), nullptr, nullptr,
                                       inherit, flags,
                                       environment.empty() ? nullptr : environment.data(), folder,
                                       &startup.StartupInfo, &process);
    if (startup.lpAttributeList) DeleteProcThreadAttributeList(startup.lpAttributeList);
    return created != FALSE;
}

// Writes a piece of the child's output into the log: 0, or the system's code.
int writeToLog(HANDLE file, std::string_view piece) {
    DWORD written = 0;
    if (!WriteFile(file, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr)) {
        return static_cast<int>(GetLastError());
    }
    // Written short without an error: the disk took no more.
    return written == piece.size() ? 0 : static_cast<int>(ERROR_DISK_FULL);
}

}  // namespace

namespace {

// The parts of a child's run (platform/ChildRun.h) as Windows has them.
struct WindowsChild {
    using Handle = platform::Handle;
    using Pipe = HandlePipe;
    using Input = ChildInput;
    using Output = ChildOutputEnds;

    // The program by its path and its one command line, the paths in it in the form the tool's
    // ANSI command line carries whole. CreateProcessW may write into its command line.
    struct Program {
        Command command;
        std::vector<wchar_t> line;
    };
    static std::optional<Program> program(const Command& original, const RunOptions&) {
        Program program{original, {}};
        for (Argument& argument : program.command.arguments) {
            if (!argument.isPath) continue;
            if (auto form = pathForAnsiProgram(argument.text)) argument.text = std::move(*form);
        }
        const std::u16string rendered = renderWindowsCommandLine(program.command);
        if (!isAbsolute(program.command.program) || rendered.size() + 1 > kMaxCommandLine) {
            return std::nullopt;
        }
        program.line.assign(rendered.begin(), rendered.end());
        program.line.push_back(L'\0');
        return program;
    }
    static bool openInput(const RunOptions& options, Input& in) { return openChildInput(options, in); }
    static bool openOutput(const RunOptions& options, Output& out) {
        return openChildOutput(options, out);
    }

    struct Started {
        RunningChild running;
        Handle process;
        Handle thread;
        Handle job;
    };
    static std::optional<Started> start(Program& program, const RunOptions& options, Input& in,
                                        Output& out) {
        PROCESS_INFORMATION process{};
        if (!startSuspended(program.command, program.line, options, in.input.get(),
                            out.output.get(), out.capture, process)) {
            return std::nullopt;
        }
        Started started;
        started.process = Handle(process.hProcess);
        started.thread = Handle(process.hThread);
        started.job = jobFor(process.hProcess);
        started.running = {process.hProcess, process.dwProcessId,
                           started.job.valid() ? started.job.get() : nullptr};
        return started;
    }
    // Started suspended, so that it was in its job before it could start anything.
    static void resume(Started& started) {
        ResumeThread(started.thread.get());
        started.thread = Handle();
    }

    // An anonymous pipe cannot be waited on: what waits in it is looked at, and while nothing
    // does, a short sleep.
    static std::optional<std::size_t> read(Handle& readEnd, char* buffer, std::size_t size,
                                           int waitMs) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(readEnd.get(), nullptr, 0, nullptr, &waiting, nullptr)) {
            return std::nullopt;
        }
        if (waiting == 0) {
            Sleep(static_cast<DWORD>(std::min(waitMs, 10)));
            return std::size_t{0};
        }
        DWORD n = 0;
        if (!ReadFile(readEnd.get(), buffer,
                      static_cast<DWORD>(std::min<std::size_t>(size, waiting)), &n, nullptr) ||
            n == 0) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(n);
    }
    static bool ended(Started& started) {
        return WaitForSingleObject(started.process.get(), 0) == WAIT_OBJECT_0;
    }
    static void waitForEnd(Started& started) { WaitForSingleObject(started.process.get(), INFINITE); }
    static int writeToLog(SavedFile& log, std::string_view piece) {
        return platform::writeToLog(log.get(), piece);
    }
    static int reap(Started& started) {
        DWORD exitCode = 0;
        return GetExitCodeProcess(started.process.get(), &exitCode) ? static_cast<int>(exitCode) : -1;
    }
};

}  // namespace

RunResult runAndWait(const Command& command, const RunOptions& options) {
    return runChild<WindowsChild>(command, options);
}

std::string textForTools(std::u16string_view text) {
    if (text.empty()) return {};
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int size =
        WideCharToMultiByte(CP_ACP, 0, source, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_ACP, 0, source, static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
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

void simulateChildJobRefusal(bool refuse) { gRefuseJobs = refuse; }


bool exitSaysLibraryMissing(int exitCode) {
    return static_cast<DWORD>(exitCode) == 0xC0000135;  // STATUS_DLL_NOT_FOUND
}

unsigned usableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // One processor group's cores at most, which is all a process is given by default.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned cores = 0;
        for (; process != 0; process &= process - 1) ++cores;
        return cores;
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

std::uint32_t currentProcessId() { return GetCurrentProcessId(); }

std::optional<std::uint64_t> processStartStamp(std::uint32_t id) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process.valid()) return std::nullopt;
    return creationTimeOf(process.get());
}

bool processRuns(std::uint32_t id) {
    const Handle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    if (!process.valid()) return GetLastError() == ERROR_ACCESS_DENIED;
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace platform
