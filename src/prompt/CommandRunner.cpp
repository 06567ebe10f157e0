#include "prompt/CommandRunner.h"

#include "platform/CommandFile.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/SaveWhole.h"

namespace prompt {

platform::RunResult SpustACekej(const platform::Command& command, std::uint16_t viditelnost) {
    platform::RunOptions options;
    options.show = viditelnost;
    return platform::runAndWait(command, options);
}

platform::RunResult SpustACekej(const platform::Command& command,
                                const platform::RunOptions& options) {
    return platform::runAndWait(command, options);
}

void ZapisPrikaz(const std::u16string& path, const std::u16string& text) {
    if (path.size() > platform::maxPathLength()) {
        throw platform::OsError(platform::pathTooLongCode(), u"Soubor nelze zapsat:", path);
    }
    // A second line would be a second command (POSIX names may hold a line break); a NUL the
    // interpreter drops would join two names into a third.
    if (text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos) {
        throw platform::OsError(platform::invalidParameterCode(), u"Příkaz nelze zapsat do souboru:",
                                path,
                                u"Název souboru zálohy nebo složky obsahuje konec řádku. "
                                u"Přejmenujte ho a zkuste obnovu znovu.");
    }
    // Converted before the file is opened, so that a refused text leaves the old file intact.
    std::string bytes = platform::encodeCommandText(text);
    bytes += platform::commandFileLineEnd();
    platform::saveWhole(path, bytes);
}

}  // namespace prompt
