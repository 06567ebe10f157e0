/*
 * Works out where an engine is installed from the path of one of its tools, and builds a separate
 * root from that installation with settings of the caller's own. The search is a list of candidate
 * folders, each tested for the files an engine needs until one passes. The build writes
 * firebird.conf anew as text, using the setting-name parser to find clashing lines, and brings in
 * the other files as links or copies. Nothing is kept between calls, and the build does not test
 * its source with isEngineRoot first.
 */
#include "platform/EngineRoot.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

fs::path pathOf(const std::u16string& text) { return fs::path(text); }

std::u16string textOf(const fs::path& path) { return path.u16string(); }

// A folder that is missing or cannot be read sets the error at once, so the loop is never entered
// and the answer is false.
bool holdsAnEngine(const fs::path& plugins) {
    std::error_code error;
    for (fs::directory_iterator it(plugins, error), end; !error && it != end; it.increment(error)) {
        std::u16string name = it->path().filename().u16string();
        // Only ASCII letters are folded, which is enough for the search below: "libEngine13.so"
        // becomes "libengine13.so" and matches.
        for (char16_t& c : name) {
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        }
        // libEngine12.so, libEngine13.so, engine12.dll, engine13.dll
        if (name.find(u"engine1") != std::u16string::npos) return true;
    }
    return false;
}

// A second name of `from` (the file a link there leads to) at `to`, else a copy. On Windows
// always a copy, writable by this account: a second name of an installed file could not be
// removed again by an account that may not change that file.
int linkOrCopyInstalled(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // Links are resolved before linking, since a hard link made to a symbolic link may name the
    // link itself, and a relative one would lead elsewhere from the new folder.
    const fs::path file = fs::canonical(from, error);
    if (error) return error.value();
#ifndef _WIN32
    fs::create_hard_link(file, to, error);
    if (!error) return 0;
    // A refused link, for instance across file systems, is not a failure: the copy below is tried
    // instead.
    error.clear();
#endif
    fs::copy_file(file, to, fs::copy_options::none, error);
    // Callers read 0 as success, so an error whose value is 0 is turned into 1.
    if (error) return error.value() != 0 ? error.value() : 1;
    // An installed file may be read-only; its copy goes with the folder.
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, error);
    return 0;
}

// Takes one level only: subfolders are skipped, while a link to a regular file counts as a file
// and keeps its own name in the new folder. Stops at the first file that fails.
int copyFolderFiles(const fs::path& from, const fs::path& to, bool required) {
    std::error_code error;
    if (!fs::is_directory(from, error)) return required ? ENOENT : 0;
    fs::create_directory(to, error);
    if (error) return error.value();
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        if (!fs::is_regular_file(it->path(), error)) continue;
        if (const int failed = linkOrCopyInstalled(it->path(), to / it->path().filename())) {
            return failed;
        }
    }
    return error ? error.value() : 0;
}

}  // namespace

// Cuts the name out between the leading blanks and the first '=': a tab followed by "ServerMode =
// Super" gives "ServerMode ", then "servermode" once trimmed and lowered.
std::string settingName(std::string_view line) {
    size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const size_t equals = line.find('=', at);
    if (at >= line.size() || line[at] == '#' || equals == std::string_view::npos) return {};
    std::string name(line.substr(at, equals - at));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::vector<std::string> settingNames(std::string_view settings) {
    std::vector<std::string> names;
    while (!settings.empty()) {
        const size_t end = settings.find('\n');
        if (std::string name = settingName(settings.substr(0, end)); !name.empty()) {
            names.push_back(std::move(name));
        }
        // The last line may lack a newline; the view is then emptied explicitly, as npos + 1 wraps
        // to 0 and would start the text over for ever.
        settings = end == std::string_view::npos ? std::string_view() : settings.substr(end + 1);
    }
    return names;
}

std::vector<std::u16string> engineRootCandidates(const std::u16string& tool, int major, int minor) {
    std::vector<std::u16string> roots;
    const fs::path folder = pathOf(tool).parent_path();
    roots.push_back(textOf(folder));
    if (folder.has_parent_path() && folder.filename() == "bin") {
        const fs::path prefix = folder.parent_path();
        roots.push_back(textOf(prefix));
        const std::string version = std::to_string(major) + "." + std::to_string(minor);
        std::error_code error;
        const fs::path lib = prefix / "lib";
        for (fs::directory_iterator it(lib, error), end; !error && it != end; it.increment(error)) {
            const fs::path root = it->path() / "firebird" / version;
            // A missing folder may leave a code in `error`, but increment runs before the loop
            // condition and sets it afresh, so the search goes on.
            if (fs::is_directory(root, error)) roots.push_back(textOf(root));
        }
        roots.push_back(textOf(lib / "firebird" / version));
    }
    return roots;
}

bool isEngineRoot(const std::u16string& folder) {
    const fs::path root = pathOf(folder);
    std::error_code error;
    return fs::is_regular_file(root / "firebird.conf", error) &&
           fs::is_directory(root / "intl", error) && holdsAnEngine(root / "plugins");
}

std::optional<std::u16string> engineRootOf(const std::u16string& tool, int major, int minor) {
    for (const std::u16string& root : engineRootCandidates(tool, major, minor)) {
        if (isEngineRoot(root)) return root;
    }
    return std::nullopt;
}

int makeEngineRoot(const std::u16string& engineRoot, const std::u16string& into,
                   std::string_view moreSettings) {
    const fs::path from = pathOf(engineRoot);
    const fs::path to = pathOf(into);
    std::error_code error;
    // create_directory returns false without an error when the folder already exists; that is
    // reported as EEXIST, so an existing folder is never filled.
    if (!fs::create_directory(to, error)) return error ? error.value() : EEXIST;
    {
        std::ifstream settings(fs::canonical(from / "firebird.conf", error), std::ios::binary);
        if (error || !settings) return error ? error.value() : ENOENT;
        // Written as a new file, never linked: writing through a second name would change the
        // installation's own settings.
        std::ofstream written(to / "firebird.conf", std::ios::binary);
        // The installation's own line of a setting given here is left as a comment: which of two
        // lines of one name counts is the engine's business, and no engine need be asked.
        const std::vector<std::string> ours = settingNames(moreSettings);
        for (std::string line; std::getline(settings, line);) {
            const std::string name = settingName(line);
            // With "ServerMode = Super" given, an installed "servermode=Classic" becomes
            // "#servermode=Classic", as both names are compared in lower case.
            if (!name.empty() && std::find(ours.begin(), ours.end(), name) != ours.end()) {
                written << "#" << line << "\n";
            } else {
                written << line << "\n";
            }
        }
        written << "# obnova\n" << moreSettings;
        // Flushed here so that a failed write, such as on a full disk, is returned rather than
        // lost when the stream closes.
        if (!written.flush()) return EIO;
    }
    for (const char* name : {"firebird.msg", "plugins.conf", "databases.conf", "fbtrace.conf"}) {
        // These files are optional and skipped when absent, unlike intl and plugins below, whose
        // absence ends the build with ENOENT.
        if (!fs::is_regular_file(from / name, error)) continue;
        if (const int failed = linkOrCopyInstalled(from / name, to / name)) return failed;
    }
#ifdef _WIN32
    // ICU and the runtime the engine loads stand in the root beside it.
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path& file = it->path();
        std::u16string ext = file.extension().u16string();
        for (char16_t& c : ext) {
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (ext != u".dll" || !fs::is_regular_file(file, error)) continue;
        if (const int failed = linkOrCopyInstalled(file, to / file.filename())) return failed;
    }
#endif
    if (const int failed = copyFolderFiles(from / "intl", to / "intl", true)) return failed;
    return copyFolderFiles(from / "plugins", to / "plugins", true);
}

}  // namespace platform
