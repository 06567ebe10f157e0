/*
 * Shows a notice by passing its caption through the process-wide PromptFormCaption, which the
 * dialog builder reads, and its joined lines to MessageDlgPosHelp.
 */
#include "prompt/ui/Info.h"

#include "platform/Text.h"
#include "prompt/DialogTables.h"
#include "prompt/Notices.h"
#include "prompt/ui/MessageDialog.h"

namespace prompt {

std::int32_t Info(const std::u16string& PromptCaption, const std::vector<std::u16string>& radky,
                  std::int32_t obrazek, std::int32_t X, std::int32_t Y, std::int32_t HelpCtx,
                  const std::u16string& HelpFilename) {
    PromptFormCaption = platform::trimmed(PromptCaption);
    // Cleared however the dialog ends, so that no later dialog inherits this caption.
    struct ClearCaption {
        ~ClearCaption() { PromptFormCaption.clear(); }
    } clearCaption;
    const std::u16string text = Rozradkuj(radky);
    // Leaving here clears the caption too, through clearCaption's destructor.
    if (obrazek < 1 || obrazek > 5) return 0;
    // Shifts 1..5 to the enum's 0..4, so 2 gives mtError.
    const auto type = static_cast<TZavelDlgType>(obrazek - 1);
    return MessageDlgPosHelp(text, type, {mbOK}, HelpCtx, X, Y, HelpFilename);
}

}  // namespace prompt
