#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "platform/RunControl.h"
#include "platform/StopToken.h"
#include "platform/Text.h"
#include "platform/posix/RunningChild.h"

namespace platform {

struct RunControl::State {
    std::mutex mutex;
    RunningChild child;
    // The child's descriptor of the file last asked about, once found.
    std::string file;
    int descriptor = -1;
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
        state_->descriptor = -1;
    }
    // A stop given before the child was known here ends it now.
    if (stop_ && stop_->requested()) end();
}

void RunControl::detach() {
    const std::lock_guard lock(state_->mutex);
    state_->child = {};
}

namespace {

// The read position the kernel keeps for a descriptor of a process ("pos:" of its fdinfo).
std::optional<std::uint64_t> readPosition(pid_t process, int descriptor) {
    std::ifstream info("/proc/" + std::to_string(process) + "/fdinfo/" +
                       std::to_string(descriptor));
    std::string key;
    std::uint64_t position = 0;
    if (info >> key >> position && key == "pos:") return position;
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> RunControl::bytesRead(const std::u16string& file) {
    const std::lock_guard lock(state_->mutex);
    const pid_t pid = state_->child.pid;
    if (pid <= 0) return std::nullopt;
    const auto native = toUtf8(file);
    struct stat wanted {};
    if (!native || ::stat(native->c_str(), &wanted) != 0) return std::nullopt;
    if (state_->file != *native) {
        state_->file = *native;
        state_->descriptor = -1;
    }
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd/";
    const auto isTheFile = [&](int descriptor) {
        struct stat info {};
        return ::stat((folder + std::to_string(descriptor)).c_str(), &info) == 0 &&
               info.st_dev == wanted.st_dev && info.st_ino == wanted.st_ino;
    };
    if (state_->descriptor < 0 || !isTheFile(state_->descriptor)) {
        state_->descriptor = -1;
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
        if (!dir) return std::nullopt;
        while (const dirent* entry = readdir(dir.get())) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            const int descriptor = std::atoi(entry->d_name);
            if (isTheFile(descriptor)) {
                state_->descriptor = descriptor;
                break;
            }
        }
        if (state_->descriptor < 0) return std::nullopt;
    }
    const auto position = readPosition(pid, state_->descriptor);
    if (!position || *position == 0) return std::nullopt;
    return position;
}

}  // namespace platform
