#include "app/Settings.h"

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

namespace app {
namespace {

// Windows' INI reader trims blanks and tabs around names; other control characters stay.
std::u16string trimBlanks(std::u16string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return std::u16string(text.substr(begin, end - begin));
}

// Paths are joined to the roots by plain concatenation: a root written without its last
// separator ("/srv/fb") would lead into "/srv/fbdata". One is added; a root ending in a colon
// (a server's or a drive's own current folder) is left as written.
std::u16string withSeparator(std::u16string root) {
    // Either slash counts: a server's root may be a Windows path, seen from any machine.
    if (!root.empty() && root.back() != u'\\' && root.back() != u'/' && root.back() != u':') {
        root.push_back(platform::kSeparator);
    }
    return root;
}

}  // namespace

std::optional<std::int32_t> jobsFrom(std::u16string_view text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    std::int32_t jobs = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        jobs = jobs * 10 + (c - u'0');
    }
    if (jobs < 1 || jobs > 64) return std::nullopt;
    return jobs;
}

std::optional<std::int32_t> keepLimitFrom(std::u16string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    std::int32_t count = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        count = count * 10 + (c - u'0');
    }
    if (count < 1) return std::nullopt;
    return count;
}

std::vector<std::u16string> iniEntryNames(std::u16string_view text, std::u16string_view section) {
    std::vector<std::u16string> names;
    bool inSection = false;
    bool sectionSeen = false;
    size_t start = 0;
    while (start <= text.size()) {
        // CR LF, LF and a lone CR all end a line: no name may carry a line break into a
        // command.
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) end = text.size();
        const std::u16string line = trimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == u';') continue;
        if (line.front() == u'[') {
            const size_t close = line.find(u']');
            const std::u16string name = trimBlanks(std::u16string_view(line).substr(
                1, close == std::u16string::npos ? std::u16string::npos : close - 1));
            // A repeated section adds nothing: the first one counts, as with Windows' reader.
            inSection = !sectionSeen && platform::equalsIgnoringAsciiCase(name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) continue;
        const std::u16string name =
            trimBlanks(std::u16string_view(line).substr(0, line.find(u'=')));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

void applySettings(RestoreState& state, const std::optional<std::u16string>& text,
                   const std::u16string& defaultRoot) {
    const std::u16string content = text.value_or(std::u16string());
    const auto ib = iniEntryNames(content, u"IB");
    const auto entry = [&ib](size_t i) { return i < ib.size() ? ib[i] : std::u16string(); };
    state.uzivjmeno = entry(0);
    state.heslo = entry(1);
    if (const auto firebird = iniEntryNames(content, u"FIREBIRD"); !firebird.empty()) {
        state.heslo = firebird.front();
    }
    if (platform::trimmed(entry(2)).empty()) {
        state.GlFyzCestaData = defaultRoot;
        state.GlLogCestaData = defaultRoot;
    } else {
        state.GlLogCestaData = withSeparator(platform::trimmed(entry(3)));
        state.GlFyzCestaData = withSeparator(platform::trimmed(entry(4)));
    }
    const auto gfix = iniEntryNames(content, u"GFIX");
    if (gfix.size() > 0) state.gfixjmeno = gfix[0];
    if (gfix.size() > 1) state.gfixheslo = gfix[1];
    if (const auto tools = iniEntryNames(content, u"NASTROJE"); !tools.empty()) {
        state.GlCestaNastroje = withSeparator(platform::trimmed(tools.front()));
    }
    if (const auto codePage = iniEntryNames(content, u"KODOVANI"); !codePage.empty()) {
        state.GlKodovani = platform::trimmed(codePage.front());
    }
    if (const auto verify = iniEntryNames(content, u"OVERENI"); !verify.empty()) {
        state.GlCestaOvereni = withSeparator(platform::trimmed(verify.front()));
    }
    // A number from 1 to 64; anything else leaves the default.
    if (const auto jobs = iniEntryNames(content, u"SOUBEZNE"); !jobs.empty()) {
        state.GlSoubezne = jobsFrom(platform::trimmed(jobs.front())).value_or(0);
    }
    // Kept databases go only at the operator's word: a section that holds no number the program
    // takes removes nothing, and is told as such.
    if (const auto keep = iniEntryNames(content, u"UCHOVAT"); !keep.empty()) {
        state.GlUchovat = keepLimitFrom(platform::trimmed(keep.front())).value_or(-1);
    }
}

std::u16string settingsFilePath(const std::u16string& programDirectory) {
    return programDirectory + u"data" + platform::kSeparator + u"Vorn.set";
}

std::u16string stateFolderOf(const RestoreState& state, const Installation& installation) {
    return installation.places.stateFolder.empty() ? state.GlFyzCestaExe
                                                   : installation.places.stateFolder;
}

Installation loadSettings(RestoreState& state) {
    return loadSettingsFrom(state, platform::programDirectory());
}

Places placesFor(const std::u16string& programDirectory) {
    Places places{settingsFilePath(programDirectory), programDirectory, programDirectory, false};
    if (platform::isSystemProgramFolder(programDirectory)) {
        places.settingsFile = platform::systemSettingsFile(u"obnova");
        places.dataRoot = platform::systemDataFolder(u"obnova");
        places.stateFolder = platform::userStateFolder(u"obnova");
        places.shared = true;
    }
    return places;
}

Installation loadSettingsFrom(RestoreState& state, const std::u16string& programDirectory) {
    state.GlFyzCestaExe = programDirectory;
    const Places places = placesFor(programDirectory);
    Installation installation{places, {}};
    std::optional<std::u16string> text;
    if (const auto bytes = platform::readFile(places.settingsFile, kMaxSettingsFileBytes)) {
        text = platform::decodeTextFile(*bytes);
        if (!text) installation.settingsProblem = u"Soubor neobsahuje text (jsou v něm znaky NUL).";
    } else if (platform::entryKind(places.settingsFile) != platform::EntryKind::Missing) {
        // There but unreadable: silently restoring into the program folder with no credentials
        // would put the database where nobody looks for it.
        const int error = platform::readError(places.settingsFile);
        installation.settingsProblem = error != 0 ? platform::reasonText(error)
                                           : u"Soubor je větší než 1\u00A0MB, nebo to není obyčejný soubor.";
    }
    applySettings(state, text, places.dataRoot);
    return installation;
}

}  // namespace app
