#include <windows.h>

#include <cstring>
#include <iostream>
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

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(streams_->previousOut);
    std::cerr.rdbuf(streams_->previousErr);
}

}  // namespace platform
