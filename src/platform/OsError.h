#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A failed operating-system call: the system's own error code and its own text, plus what we
// were doing, so that the operator sees why and the code can be matched in tests.
class OsError : public std::runtime_error {
public:
    OsError(int code, std::u16string action);

    int code() const noexcept { return code_; }
    const std::u16string& action() const noexcept { return action_; }
    const std::u16string& systemText() const noexcept { return systemText_; }
    // "<action>: <system text> (<code>)", for showing.
    std::u16string message() const;

private:
    int code_;
    std::u16string action_;
    std::u16string systemText_;
};

// The platform's text for an error code (strerror, FormatMessageW).
std::u16string systemErrorText(int code);

// Error codes the portable code needs to raise itself.
int pathTooLongCode();       // ERROR_PATH_NOT_FOUND (3) / ENAMETOOLONG
int invalidParameterCode();  // ERROR_INVALID_PARAMETER / EINVAL
int unmappableCharCode();    // ERROR_NO_UNICODE_TRANSLATION / EILSEQ

}  // namespace platform
