#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace prompt {

// A notice: the caption (trimmed; the type's own when blank), the lines centred, one OK button.
// obrazek 1..5 picks warning, error, information, confirmation or custom; any other value shows
// nothing. Returns the dialog's result (mrOk), or 0 when nothing was shown.
std::int32_t Info(const std::u16string& PromptCaption, const std::vector<std::u16string>& radky,
                  std::int32_t obrazek, std::int32_t X, std::int32_t Y, std::int32_t HelpCtx,
                  const std::u16string& HelpFilename);

}  // namespace prompt
