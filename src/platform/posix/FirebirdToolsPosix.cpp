#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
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


std::u16string databaseServerAccount() {
    // Firebird 3's server is "firebird"; older ones were "fbserver" and "fb_smp_server".
    constexpr std::string_view kServerNames[] = {"firebird", "fbserver", "fb_smp_server"};
    std::optional<uid_t> owner;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
            const std::string folder = std::string("/proc/") + entry->d_name;
            std::ifstream comm(folder + "/comm");
            std::string name;
            if (!std::getline(comm, name)) continue;
            if (std::find(std::begin(kServerNames), std::end(kServerNames), name) ==
                std::end(kServerNames)) {
                continue;
            }
            struct stat info {};
            if (stat(folder.c_str(), &info) == 0) {
                owner = info.st_uid;
                break;
            }
        }
        closedir(proc);
    }
    const passwd* account = owner ? getpwuid(*owner) : getpwnam("firebird");
    return account ? fromUtf8Lossy(account->pw_name) : std::u16string();
}

}  // namespace platform
