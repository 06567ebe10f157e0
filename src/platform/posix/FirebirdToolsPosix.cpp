#include <cstdlib>
#include <string_view>

#include "platform/FirebirdTools.h"
#include "platform/Text.h"

namespace platform {

std::vector<std::u16string> firebirdToolFolders() {
    std::vector<std::u16string> folders;
    if (const char* searchPath = std::getenv("PATH")) {
        std::string_view rest = searchPath;
        for (;;) {
            const size_t colon = rest.find(':');
            // A relative entry (an empty one is the current folder) would name one folder here
            // and another in the folder the tool runs in.
            std::string folder(rest.substr(0, colon));
            if (!folder.empty() && folder.front() == '/') {
                if (folder.back() != '/') folder.push_back('/');
                folders.push_back(fromUtf8Lossy(folder));
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    // Where Firebird's own installer puts them.
    folders.push_back(u"/opt/firebird/bin/");
    return folders;
}

}  // namespace platform
