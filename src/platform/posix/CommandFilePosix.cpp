#include <cerrno>

#include "platform/CommandFile.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/posix/PosixText.h"

namespace platform {

std::string_view commandFileLineEnd() { return "\n"; }

std::string encodeCommandText(std::u16string_view text) {
    // The bytes every other file-name call of this program uses, whatever the locale says: the
    // shell hands them to the file system as they are, and a name re-encoded for the locale
    // would name another file.
    if (auto bytes = toUtf8(text)) return *bytes;
    throw OsError(EILSEQ, u"Příkaz nelze zapsat, cesta v něm obsahuje neplatné znaky.");
}

}  // namespace platform
