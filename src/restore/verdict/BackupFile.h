#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "restore/verdict/GbakOutput.h"

namespace restore {

// What the first bytes of the file the operator chose say it is: a check of the operator's
// file before anything is touched, not a reader of the backup.
enum class FileKind { GbakBackup, Packed, FirebirdDatabase, Empty, Other };

struct FileStart {
    FileKind kind = FileKind::Other;
    // GbakBackup: the version of the backup's format (its fourth byte).
    int backupFormat = 0;
    // Packed: the packer's name ("ZIP", "gzip", "7z", "RAR"…).
    std::u16string packer;
};

// How many bytes recogniseFileStart looks at; a shorter file is looked at whole.
inline constexpr std::size_t kFileStartBytes = 64;
FileStart recogniseFileStart(std::string_view bytes);

// The Firebird releases whose gbak writes a backup format ("Firebird 4.0 nebo 5.0"); nullopt
// for a format the table does not know.
std::optional<std::u16string> firebirdWritingFormat(int format);
// The newest backup format the gbak of a release reads; nullopt for a release the table does
// not know.
std::optional<int> newestFormatReadBy(GbakVersion version);

// Whether a backup of this format is one that gbak certainly cannot read: only where both the
// format and the gbak are known. Where either is not, gbak judges, as it always did.
bool formatTooNewFor(int backupFormat, std::optional<GbakVersion> gbak);

}  // namespace restore
