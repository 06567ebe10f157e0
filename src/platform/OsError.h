#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// What an operating-system error means to the operator, whatever the system calls it.
enum class ErrorCause {
    AccessDenied,
    NotFound,
    NoSpace,
    InUse,
    ReadOnly,
    NameTooLong,
    NotAFolder,
    NameNotWritable,
    Unreachable,  // a server or a shared folder on the network
    Other,
};

// The platform's cause of an error code (errno, GetLastError).
ErrorCause errorCause(int code);

// The platform's own text for an error code (strerror, FormatMessageW), in the system's
// language and words.
std::u16string systemErrorText(int code);
// Czech words for a less common cause the operator may still meet (a disk's read error, a file
// too large, too many open files), where the system's own words may be in another language;
// empty where there are none (on Windows the system speaks the operator's language).
std::u16string czechWordsFor(int code);

// The reason to show the operator: for the common causes a Czech sentence, the code as a detail
// for whoever helps, and what to do ("Přístup byl odepřen (kód 13). Požádejte…"); for anything
// else the system's own words after a Czech lead-in, and the code.
std::u16string reasonText(int code);

// A failed operating-system call: what we were doing (a sentence ending in a colon when a path
// follows), the path it concerned, and the system's error code, so that the operator sees why
// and the code can be matched in tests.
class OsError : public std::runtime_error {
public:
    OsError(int code, std::u16string action, std::u16string path = {});
    // Where the system's code says less than we know (a name we refused ourselves).
    OsError(int code, std::u16string action, std::u16string path, std::u16string reason);

    int code() const noexcept { return code_; }
    const std::u16string& action() const noexcept { return action_; }
    const std::u16string& path() const noexcept { return path_; }
    const std::u16string& reason() const noexcept { return reason_; }
    // The lines of a notice: the action, the path on a line of its own, the reason.
    std::vector<std::u16string> lines() const;
    // The same lines joined by line breaks, for one message.
    std::u16string message() const;

private:
    int code_;
    std::u16string action_;
    std::u16string path_;
    std::u16string reason_;
};

// Error codes the portable code needs to raise itself.
int pathTooLongCode();       // ERROR_FILENAME_EXCED_RANGE / ENAMETOOLONG
int invalidParameterCode();  // ERROR_INVALID_PARAMETER / EINVAL
int unmappableCharCode();    // ERROR_NO_UNICODE_TRANSLATION / EILSEQ

}  // namespace platform
