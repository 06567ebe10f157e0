#pragma once

#include <string>
#include <string_view>

namespace platform {

// Saves the bytes as the whole file at `path` (command files, gbak's log, the record of a
// database's last restore): written beside it under a name of this process's own, which then
// takes the path in one step, so that a reader sees the previous file or the new one, never half
// of one. Nothing planted at the name (a link, another account's file) is opened or written
// through; others may only read the new file while it is written. Throws OsError with the
// system's code of the step that failed; the previous file is then as it was. The file is this
// account's alone, unless `readableByAll` (a record every operator of a database reads).
void saveWhole(const std::u16string& path, std::string_view bytes, bool readableByAll = false);

}  // namespace platform
