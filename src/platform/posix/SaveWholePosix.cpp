/*
 * Writes the bytes through a SavedFile, so the path shows its previous content until commit
 * renames the complete new file over it; a throw before that lets the destructor remove the
 * temporary file.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/SaveWhole.h"
#include "platform/posix/SavedFile.h"

namespace platform {

void saveWhole(const std::u16string& path, std::string_view bytes, bool readableByAll) {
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
    // mkostemp gives owner-only access, so the mode is widened before the file takes its name.
    if (readableByAll && fchmod(file.get(), 0644) != 0) throw OsError(errno, action, path);
    if (const int error = file.commit()) throw OsError(error, action, path);
}

}  // namespace platform
