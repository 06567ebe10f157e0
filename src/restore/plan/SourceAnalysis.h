#pragma once

#include <string>
#include <string_view>

#include "app/RestoreState.h"

namespace restore {

struct SourceNames {
    std::u16string nazevSoub;  // name part
    std::u16string pripona;    // up to three characters after the last dot of the name
    std::u16string Soubor;     // name less its last four characters, whatever the extension
    bool operator==(const SourceNames&) const = default;
};

// Source analysis with the given separator characters; counts UTF-16 code units, trims nothing
// and changes no case.
SourceNames analyseSource(std::u16string_view path, std::u16string_view separators);

// The platform's separators: "\" and the drive colon on Windows, "/" on POSIX.
std::u16string_view sourceSeparators();

// Writes nazevSoub, pripona and Soubor of the state from the path. Never fails.
void RozeberZdroj(app::RestoreState& state, std::u16string_view path);

// "vorn.gdb" for a backup named exactly base, Base or BASE; "talux.gdb" for any other.
std::u16string cilsoubFor(const std::u16string& Soubor);

// Single-file mode restores only backups whose extension is exactly "gbk" or "GBK".
bool isBackupExtension(const std::u16string& pripona);

// The folder the database goes to, as the server names it: logical root + "data" + Soubor, with
// the trailing separator; with no Soubor the data folder itself.
std::u16string targetLabelText(const app::RestoreState& state);

}  // namespace restore
