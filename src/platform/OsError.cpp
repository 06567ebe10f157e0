#include "platform/OsError.h"

#include "platform/Text.h"

namespace platform {

OsError::OsError(int code, std::u16string action)
    : std::runtime_error(toUtf8Lossy(action) + ": " + toUtf8Lossy(systemErrorText(code))),
      code_(code),
      action_(std::move(action)),
      systemText_(systemErrorText(code)) {}

std::u16string OsError::message() const {
    std::u16string codeText;
    for (char c : std::to_string(code_)) codeText.push_back(static_cast<char16_t>(c));
    return action_ + u": " + systemText_ + u" (" + codeText + u")";
}

}  // namespace platform
