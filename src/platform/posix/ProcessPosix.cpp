#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/posix/UniqueFd.h"

extern char** environ;

namespace platform {
namespace {

class FileActions {
public:
    FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }
    void check(int rc) { ok_ = ok_ && rc == 0; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace

RunResult runAndWait(const Command& command, const RunOptions& options) {
    std::vector<std::string> argv;
    const auto program = toUtf8(command.program);
    if (!program || program->empty()) return {};
    argv.push_back(*program);
    for (const Argument& argument : command.arguments) {
        const auto bytes = toUtf8(argument.text);
        if (!bytes) return {};
        argv.push_back(*bytes);
    }
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    // Opened here rather than as a spawn action, so that an output file we cannot open costs
    // only the output, never the start of the program.
    UniqueFd output;
    if (!options.outputFile.empty()) {
        if (const auto path = toUtf8(options.outputFile)) {
            output = UniqueFd(open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        }
    }
    // A hidden program shows nothing, on a terminal neither.
    if (!output) output = UniqueFd(open("/dev/null", O_WRONLY | O_CLOEXEC));

    FileActions actions;
    // gbak asks on standard input for the next volume of a truncated backup; nobody could answer.
    actions.check(posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0));
    if (output) {
        actions.check(posix_spawn_file_actions_adddup2(actions.get(), output.get(), 1));
        actions.check(posix_spawn_file_actions_adddup2(actions.get(), output.get(), 2));
    }
    actions.check(posix_spawn_file_actions_addclosefrom_np(actions.get(), 3));
    if (!actions.ok()) return {};

    pid_t pid = 0;
    const bool searchPath = program->find('/') == std::string::npos;
    const int rc =
        searchPath
            ? posix_spawnp(&pid, program->c_str(), actions.get(), nullptr, pointers.data(), environ)
            : posix_spawn(&pid, program->c_str(), actions.get(), nullptr, pointers.data(), environ);
    if (rc != 0) return {};

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {true, -1};
    }
    if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
    if (WIFSIGNALED(status)) return {true, 128 + WTERMSIG(status)};
    return {true, -1};
}

Command commandFileCommand(const std::u16string& commandFilePath) {
    return Command{u"/bin/sh", {Argument::path(commandFilePath)}};
}

std::u16string toolFileName(std::u16string_view baseName) { return std::u16string(baseName); }

std::u16string locateTool(const std::u16string& folder, const std::u16string& name) {
    const std::u16string inFolder = folder + name;
    if (const auto path = toUtf8(inFolder); path && isExecutableFile(*path)) return inFolder;
    const char* searchPath = std::getenv("PATH");
    const auto bytes = toUtf8(name);
    if (searchPath && bytes) {
        std::string_view rest = searchPath;
        for (;;) {
            const size_t colon = rest.find(':');
            // An empty entry is the current folder.
            std::string candidate(rest.substr(0, colon));
            if (candidate.empty()) candidate.push_back('.');
            candidate += '/';
            candidate += *bytes;
            if (isExecutableFile(candidate)) return fromUtf8Lossy(candidate);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return inFolder;
}

}  // namespace platform
