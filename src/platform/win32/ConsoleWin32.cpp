#include <windows.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include "platform/Console.h"

namespace platform {
namespace {

// A standard handle written line by line: WriteConsoleW where it is a console, the bytes as
// they are where it is redirected.
class HandleBuffer : public std::streambuf {
public:
    explicit HandleBuffer(DWORD which) : handle_(GetStdHandle(which)) {
        DWORD mode = 0;
        console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
                   GetConsoleMode(handle_, &mode);
    }
    ~HandleBuffer() override { flushPending(); }
    HandleBuffer(const HandleBuffer&) = delete;
    HandleBuffer& operator=(const HandleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        pending_.push_back(traits_type::to_char_type(c));
        if (c == '\n') flushPending();
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override {
        pending_.append(text, static_cast<size_t>(n));
        if (std::memchr(text, '\n', static_cast<size_t>(n))) flushPending();
        return n;
    }
    int sync() override {
        flushPending();
        return 0;
    }

private:
    void flushPending() {
        if (pending_.empty() || handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
            pending_.clear();
            return;
        }
        DWORD written = 0;
        if (console_) {
            const int n = MultiByteToWideChar(CP_UTF8, 0, pending_.data(),
                                              static_cast<int>(pending_.size()), nullptr, 0);
            std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(pending_.size()),
                                wide.data(), n);
            WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written,
                          nullptr);
        } else {
            WriteFile(handle_, pending_.data(), static_cast<DWORD>(pending_.size()), &written,
                      nullptr);
        }
        pending_.clear();
    }

    HANDLE handle_;
    bool console_ = false;
    std::string pending_;
};

}  // namespace

struct Utf8ConsoleOutput::Streams {
    HandleBuffer out{STD_OUTPUT_HANDLE};
    HandleBuffer err{STD_ERROR_HANDLE};
    std::streambuf* previousOut = nullptr;
    std::streambuf* previousErr = nullptr;
};

Utf8ConsoleOutput::Utf8ConsoleOutput() : streams_(std::make_unique<Streams>()) {
    std::cout.flush();
    std::cerr.flush();
    streams_->previousOut = std::cout.rdbuf(&streams_->out);
    streams_->previousErr = std::cerr.rdbuf(&streams_->err);
}

bool standardErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::size_t standardErrorColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

// The console calls its handler on a thread of its own. A closed window, a logoff or a shutdown
// ends the process when the handler returns (or after about five seconds): the handler waits
// for the program's cleanup until shortly before that. What the handler reads lives as long as
// the process: a handler may be called at any moment, also while a StopRequests goes away or
// after it has gone, and then finds no stop to give.
struct ConsoleStops {
    std::mutex mutex;
    std::function<void(int)> stop;
    HANDLE finished = CreateEventW(nullptr, TRUE, TRUE, nullptr);
};

namespace {

ConsoleStops& consoleStops() {
    // Never freed: the console's handler thread may still be running while the process exits.
    static ConsoleStops* const stops = new ConsoleStops;
    return *stops;
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    ConsoleStops& stops = consoleStops();
    {
        const std::lock_guard lock(stops.mutex);
        if (!stops.stop) return FALSE;
        stops.stop(130);
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        WaitForSingleObject(stops.finished, 4000);
    }
    return TRUE;
}

}  // namespace

struct StopRequests::State {};

StopRequests::StopRequests(std::function<void(int)> stop) {
    ConsoleStops& stops = consoleStops();
    {
        const std::lock_guard lock(stops.mutex);
        stops.stop = std::move(stop);
        ResetEvent(stops.finished);
    }
    // A program started by one that ignores Ctrl+C inherits that; a stop typed in its console
    // must still reach it.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

StopRequests::~StopRequests() {
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    ConsoleStops& stops = consoleStops();
    const std::lock_guard lock(stops.mutex);
    stops.stop = nullptr;
    SetEvent(stops.finished);
}

void StopRequests::finished() { SetEvent(consoleStops().finished); }

// The console starts its handler's thread as the event comes; there is nothing pending to take.
void takeStopsAlreadySent() {}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(streams_->previousOut);
    std::cerr.rdbuf(streams_->previousErr);
}

}  // namespace platform
