#include <fcntl.h>
#include <poll.h>
#include <langinfo.h>
#include <sched.h>
#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChildRun.h"
#include "platform/Files.h"
#include "platform/InputFeeder.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/RunControl.h"
#include "platform/TimeLimit.h"
#include "platform/RunningChild.h"
#include "platform/posix/SavedFile.h"
#include "platform/posix/UniqueFd.h"


namespace platform {
namespace {

// The environment a tool runs in. The names this program hands over are UTF-8 bytes, whatever
// the locale; Firebird's tools read them in the locale's character set, and in the C locale of a
// service or `env -i` they refuse every name with a letter like "á" ("Cannot transliterate
// character between character sets"). Where the environment's locale is not UTF-8 (or names
// one this system lacks, which leaves the C locale), the tools get C.UTF-8 for their
// characters, and everything else as it is.
class ToolEnvironment {
public:
    explicit ToolEnvironment(const RunOptions& options) {
        const bool utf8 = localeIsUtf8();
        if (utf8 && options.environment.empty()) return;
        std::vector<std::string> added;
        for (const auto& [name, value] : options.environment) {
            added.push_back(toUtf8Lossy(name) + "=" + toUtf8Lossy(value));
        }
        const auto replaced = [&](std::string_view text) {
            if (!utf8 && (text.starts_with("LC_ALL=") || text.starts_with("LC_CTYPE="))) return true;
            return std::any_of(options.environment.begin(), options.environment.end(),
                               [&](const auto& entry) {
                                   const std::string name = toUtf8Lossy(entry.first) + "=";
                                   return text.starts_with(name);
                               });
        };
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            if (!replaced(text)) entries_.emplace_back(text);
        }
        if (!utf8) entries_.emplace_back("LC_CTYPE=C.UTF-8");
        for (std::string& entry : added) entries_.push_back(std::move(entry));
        for (std::string& entry : entries_) pointers_.push_back(entry.data());
        pointers_.push_back(nullptr);
    }
    char* const* get() const { return pointers_.empty() ? environ : pointers_.data(); }

private:
    static bool localeIsUtf8() {
        const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
        if (!locale) return false;
        const std::string_view codeset = nl_langinfo_l(CODESET, locale);
        const bool utf8 = codeset == "UTF-8";
        freelocale(locale);
        return utf8;
    }

    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

// Starts the program in a child that dies with the thread that started it (and so with this
// process, however it ends: a tool killed alone must leave no gbak restoring into its folder).
// Between fork and exec only async-signal-safe calls. The child's exec failure comes back
// through a pipe that exec closes, so a program that could not be started is told as such.
std::optional<pid_t> startChild(const std::string& program, char* const* argv,
                                char* const* environment, int input, int output,
                                const char* workingDirectory) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        int reportFd = report[1];
        const auto fail = [&reportFd]() {
            const int error = errno;
            (void)!write(reportFd, &error, sizeof error);
            _exit(127);
        };
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
        // A group of its own: a stop ends it and whatever it started, and a terminal's Ctrl+C
        // reaches this program alone, which then stops it.
        if (setpgid(0, 0) != 0) fail();
        // Signals this program takes on a thread of its own are blocked in it; not in the tool.
        sigset_t none;
        sigemptyset(&none);
        if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) fail();
        // The parent may have died before the request took effect.
        if (getppid() != parent) _exit(127);
        if (dup2(input, 0) < 0) fail();
        if (dup2(output, 1) < 0 || dup2(output, 2) < 0) fail();
        // The child's own folder, so that this process's current folder never has to change.
        if (workingDirectory && chdir(workingDirectory) != 0) fail();
        // Only the standard handles and the report pipe (closed by exec) stay open.
        if (reportFd != 3) {
            if (dup2(reportFd, 3) < 0 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0) fail();
            reportFd = 3;
        }
        if (close_range(4, ~0U, 0) != 0) fail();
        // By its path alone: a tool is never searched for once it was found.
        execve(program.c_str(), argv, environment);
        fail();
    }
    // Also here, so that the group exists before anyone can be asked to stop it.
    setpgid(pid, pid);
    close(report[1]);
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n > 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    return pid;
}

bool writeAll(int fd, std::string_view bytes);

// A plain file opened for reading, never waiting on a FIFO planted at its name; invalid where it
// cannot be opened or is no plain file.
UniqueFd openPlainForReading(const std::u16string& file) {
    const auto path = toUtf8(file);
    if (!path) return UniqueFd();
    UniqueFd fd(open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return UniqueFd();
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags == -1 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return UniqueFd();
    return fd;
}

// The feeder's side of a POSIX pipe.
struct FdPipe {
    using Handle = UniqueFd;
    static void onFeedThread() {
        // A child that stops reading makes the write fail (EPIPE), not end this process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    }
    static std::ptrdiff_t read(UniqueFd& source, char* buffer, std::size_t size) {
        for (;;) {
            const ssize_t n = ::read(source.get(), buffer, size);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    static std::size_t write(UniqueFd& pipe, const char* bytes, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t w = ::write(pipe.get(), bytes + done, size - done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) break;
            done += static_cast<std::size_t>(w);
        }
        return done;
    }
    static std::uint64_t waiting(const UniqueFd& peek) {
        int waiting = 0;
        if (ioctl(peek.get(), FIONREAD, &waiting) != 0 || waiting < 0) return 0;
        return static_cast<std::uint64_t>(waiting);
    }
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        bytes.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

}  // namespace

namespace {

// The parts of a child's run (platform/ChildRun.h) as POSIX has them.
struct PosixChild {
    using Handle = UniqueFd;
    using Pipe = FdPipe;

    // The program by its path and the argument vector; the working folder's bytes.
    struct Program {
        std::vector<std::string> argv;
        std::optional<std::string> workingDirectory;
    };
    static std::optional<Program> program(const Command& command, const RunOptions& options) {
        Program program;
        const auto path = toUtf8(command.program);
        if (!path || path->empty() || path->front() != '/') return std::nullopt;
        program.argv.push_back(*path);
        for (const Argument& argument : command.arguments) {
            const auto bytes = toUtf8(argument.text);
            if (!bytes) return std::nullopt;
            program.argv.push_back(*bytes);
        }
        if (!options.workingDirectory.empty()) {
            program.workingDirectory = toUtf8(options.workingDirectory);
            if (!program.workingDirectory) return std::nullopt;
        }
        return program;
    }

    // The child's standard input: the null device, a file, bytes written into a pipe before it
    // starts, or a file fed through a pipe as it reads (then the feeder's source, its end and a
    // read end of this process's own, to see what still waits in the pipe).
    struct Input {
        UniqueFd input;
        UniqueFd feedSource;
        UniqueFd feedEnd;
        UniqueFd feedPeek;
    };
    static bool openInput(const RunOptions& options, Input& in) {
        if (!options.inputFeed.empty()) {
            in.feedSource =
                options.inputFeedFrom
                    ? UniqueFd(static_cast<int>(options.inputFeedFrom->another().take()))
                    : openPlainForReading(options.inputFeed);
            int ends[2];
            if (!in.feedSource.valid() || pipe2(ends, O_CLOEXEC) != 0) return false;
            in.input = UniqueFd(ends[0]);
            in.feedEnd = UniqueFd(ends[1]);
            in.feedPeek = UniqueFd(fcntl(in.input.get(), F_DUPFD_CLOEXEC, 3));
            return in.feedPeek.valid();
        }
        if (!options.inputBytes.empty()) {
            // Written whole before the child starts (it fits the pipe), then the end: nobody
            // waits.
            if (options.inputBytes.size() > kMaxInputBytes) return false;
            int ends[2];
            if (pipe2(ends, O_CLOEXEC) != 0) return false;
            in.input = UniqueFd(ends[0]);
            const UniqueFd writeEnd(ends[1]);
            return writeAll(writeEnd.get(), options.inputBytes);
        }
        if (!options.inputFile.empty()) {
            in.input = openPlainForReading(options.inputFile);
            return in.input.valid();
        }
        // gbak asks on standard input for the next volume of a truncated backup; nobody could
        // answer.
        in.input = UniqueFd(open("/dev/null", O_RDONLY | O_CLOEXEC));
        return in.input.valid();
    }

    // Where the child writes: the null device (a hidden program shows nothing, on a terminal
    // neither), or a pipe this side reads, into the log file as it comes. The log is opened here
    // rather than as a spawn action, so that a log that cannot be opened costs only the log.
    struct Output {
        bool capture = false;
        UniqueFd readEnd;
        UniqueFd output;
        std::optional<SavedFile> log;
        int logError = 0;
    };
    static bool openOutput(const RunOptions& options, Output& out) {
        out.capture = !options.outputFile.empty() || options.keepOutput;
        if (!options.outputFile.empty()) {
            out.log.emplace(options.outputFile);
            out.logError = out.log->create();
            if (out.logError == 0 && !writeAll(out.log->get(), options.outputPreamble)) {
                out.logError = errno;
            }
        }
        if (!out.capture) {
            out.output = UniqueFd(open("/dev/null", O_WRONLY | O_CLOEXEC));
            return out.output.valid();
        }
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return false;
        out.readEnd = UniqueFd(ends[0]);
        out.output = UniqueFd(ends[1]);
        return true;
    }

    struct Started {
        RunningChild running;
    };
    static std::optional<Started> start(Program& program, const RunOptions& options, Input& in,
                                        Output& out) {
        std::vector<char*> pointers;
        for (std::string& a : program.argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        const ToolEnvironment environment(options);
        const std::optional<pid_t> child =
            startChild(program.argv.front(), pointers.data(), environment.get(), in.input.get(),
                       out.output.get(),
                       program.workingDirectory ? program.workingDirectory->c_str() : nullptr);
        if (!child) return std::nullopt;
        return Started{RunningChild{*child}};
    }
    // A forked child runs from its start.
    static void resume(Started&) {}

    static std::optional<std::size_t> read(UniqueFd& readEnd, char* buffer, std::size_t size,
                                           int waitMs) {
        pollfd ready{readEnd.get(), POLLIN, 0};
        const int polled = poll(&ready, 1, waitMs);
        if (polled < 0 && errno == EINTR) return std::size_t{0};
        if (polled < 0) return std::nullopt;
        if (polled == 0) return std::size_t{0};
        for (;;) {
            const ssize_t n = ::read(readEnd.get(), buffer, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            return static_cast<std::size_t>(n);
        }
    }
    // Exited, not yet reaped: its id stays its own.
    static bool ended(Started& started) {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(started.running.pid), &info,
                      WEXITED | WNOWAIT | WNOHANG) == 0 &&
               info.si_pid == started.running.pid;
    }
    static void waitForEnd(Started& started) {
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(started.running.pid), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
    }
    static int writeToLog(SavedFile& log, std::string_view piece) {
        return writeAll(log.get(), piece) ? 0 : errno;
    }
    static int reap(Started& started) {
        int status = 0;
        while (waitpid(started.running.pid, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
    }
};

}  // namespace

RunResult runAndWait(const Command& command, const RunOptions& options) {
    return runChild<PosixChild>(command, options);
}

std::u16string decodeToolOutput(std::string_view bytes) { return fromUtf8Lossy(bytes); }

std::string textForTools(std::u16string_view text) { return toUtf8Lossy(text); }

std::u16string toolFileName(std::u16string_view baseName) { return std::u16string(baseName); }

bool exitSaysLibraryMissing(int exitCode) { return exitCode == 127; }

void simulateChildJobRefusal(bool) {}

unsigned usableCores() {
    unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        cores = std::max(1, CPU_COUNT(&allowed));
    }
    // The control group's CPU quota ("QUOTA PERIOD" in microseconds, or "max"), set on it or on
    // any group above it: a container's or a service's share of the machine (cgroup v2).
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) == 0) group = line.substr(3);
    }
    for (;;) {
        std::ifstream limit("/sys/fs/cgroup" + group + "/cpu.max");
        std::string quota;
        long long period = 0;
        if (limit >> quota >> period && quota != "max" && period > 0) {
            const long long share = std::atoll(quota.c_str());
            if (share > 0) {
                cores = std::min(cores,
                                 static_cast<unsigned>(std::max(1LL, (share + period - 1) / period)));
            }
        }
        if (group.empty() || group == "/") break;
        const size_t slash = group.find_last_of('/');
        group.erase(slash == std::string::npos ? 0 : slash);
    }
    return cores;
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(getpid()); }

std::optional<std::uint64_t> processStartStamp(std::uint32_t id) {
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The name in parentheses may hold blanks and parentheses: the fields follow its last one.
    // starttime is the 22nd field, the 20th after the name.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 0; i < 20; ++i) {
        if (!(fields >> field)) return std::nullopt;
    }
    try {
        return std::stoull(field);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool processRuns(std::uint32_t id) {
    return id != 0 && (kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH);
}

// The tools take the bytes of every name as they are.
std::optional<std::u16string> pathForAnsiProgram(const std::u16string& path) { return path; }

std::optional<char16_t> characterNoToolCanTake(const std::u16string&) { return std::nullopt; }

}  // namespace platform
