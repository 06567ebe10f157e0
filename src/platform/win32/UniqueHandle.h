/*
 * Gives a HANDLE a single owner: a move empties its source through release(), so the source's
 * destructor no longer closes the handle.
 */
#pragma once

#include <windows.h>

namespace platform {

// Owns a Windows handle and closes it, as UniqueFd does a POSIX descriptor.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE h = INVALID_HANDLE_VALUE) noexcept : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // Without this check a self-move would close the handle it should keep.
        if (this != &other) {
            reset();
            h_ = other.release();
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    // CreateFileW fails with INVALID_HANDLE_VALUE, CreateEventW and others with null, so both
    // count as empty.
    bool valid() const noexcept { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const noexcept { return h_; }
    HANDLE release() noexcept {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    void reset() noexcept {
        if (valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

}  // namespace platform
