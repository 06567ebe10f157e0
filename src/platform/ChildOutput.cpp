/*
 * Each piece goes to the tail, the log and the listener in turn; a failed log write ends only the
 * logging.
 */
#include "platform/ChildOutput.h"

#include "platform/Process.h"

namespace platform {

// Kept by reference: the listener must outlive this object.
ChildOutput::ChildOutput(std::function<int(std::string_view)> writeLog, int logError,
                         const std::function<void(std::string_view)>& listener)
    : writeLog_(std::move(writeLog)), logError_(logError), listener_(listener) {}

void ChildOutput::take(std::string_view piece) {
    tail_.append(piece);
    // Cuts by bytes, so the tail may begin inside a multibyte character.
    if (tail_.size() > kOutputTailBytes) tail_.erase(0, tail_.size() - kOutputTailBytes);
    if (writeLog_) {
        if (const int error = writeLog_(piece); error != 0) {
            logError_ = error;
            writeLog_ = nullptr;
        }
    }
    if (listener_) listener_(piece);
}

void ChildOutput::logCommitted(int error) {
    if (error != 0 && logError_ == 0) logError_ = error;
}

}  // namespace platform
