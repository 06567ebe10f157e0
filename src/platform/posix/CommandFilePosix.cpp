#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/CommandFile.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/posix/PosixText.h"
#include "platform/posix/SafeOpen.h"

namespace platform {

std::string_view commandFileLineEnd() { return "\n"; }

std::string encodeCommandText(std::u16string_view text) {
    // The bytes every other file-name call of this program uses, whatever the locale says: the
    // shell hands them to the file system as they are, and a name re-encoded for the locale
    // would name another file.
    if (auto bytes = toUtf8(text)) return *bytes;
    throw OsError(EILSEQ, u"Příkaz nelze zapsat, cesta v něm obsahuje neplatné znaky.");
}

void writeCommandFileBytes(const std::u16string& path, std::string_view bytes) {
    const std::u16string action = u"Soubor nelze zapsat:";
    if (path.size() > maxPathLength()) throw OsError(ENAMETOOLONG, action, path);
    SavedFile file(path);
    if (const int error = file.create()) throw OsError(error, action, path);
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw OsError(errno, action, path);
        done += static_cast<size_t>(n);
    }
    if (const int error = file.commit()) throw OsError(error, action, path);
}

}  // namespace platform
