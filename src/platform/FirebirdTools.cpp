/*
 * Picks the gbak, gfix and isql for a run and lists the places where a Firebird log may lie.
 * findFirebirdTools gathers the installation folders and supplies the check of a program;
 * chooseFirebirdTools then settles gbak and gfix first, because the search for isql starts from
 * the folder of the gbak taken. The choosing asks whether a file will do only through the usable
 * callback, so the order of preference does not depend on how that is decided. Folder and file
 * name are joined by plain concatenation, so folders must come with their trailing separator.
 * firebirdLogFiles works afterwards from the finished gfix path.
 */
#include "platform/FirebirdTools.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Keeps the order and spelling of the first mention; an unset folder is dropped here, so callers
// need not test for it.
void addOnce(std::vector<std::u16string>& folders, const std::u16string& folder) {
    if (folder.empty()) return;
    const auto same = [&folder](const std::u16string& known) { return sameFileName(known, folder); };
    if (std::none_of(folders.begin(), folders.end(), same)) folders.push_back(folder);
}

// "Firebird_3_0" -> {3, 0}; names without a version give nothing.
std::optional<std::pair<int, int>> versionOf(std::u16string_view name) {
    constexpr std::u16string_view kStem = u"Firebird_";
    if (name.size() <= kStem.size() ||
        !equalsIgnoringAsciiCase(name.substr(0, kStem.size()), kStem)) {
        return std::nullopt;
    }
    int numbers[2] = {0, 0};
    // Both numbers are required and the underscore between them is optional: "Firebird_3" gives
    // nothing, since the second pass finds no digit. Text after the second number is ignored, so
    // "Firebird_3_0_x" is {3, 0} too.
    size_t at = kStem.size();
    for (int& number : numbers) {
        const size_t start = at;
        // Four digits at most per number keep the value within an int, whatever a folder is
        // called.
        while (at < name.size() && name[at] >= u'0' && name[at] <= u'9' && at - start < 4) {
            number = number * 10 + (name[at] - u'0');
            ++at;
        }
        if (at == start) return std::nullopt;
        if (at < name.size() && name[at] == u'_') ++at;
    }
    return std::make_pair(numbers[0], numbers[1]);
}

}  // namespace

std::vector<std::u16string> newestFirst(std::vector<std::u16string> names) {
    // Versions compare as pairs of numbers, so Firebird_10_0 comes before Firebird_2_5, which
    // comparing text would not give. Names of equal version keep the order they came in, as the
    // sort is stable.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        const auto va = versionOf(a);
        const auto vb = versionOf(b);
        if (va && vb) return *va > *vb;
        if (va || vb) return va.has_value();
        return listingLess(a, b);
    });
    return names;
}

namespace {

FirebirdTools chooseGbakAndGfix(const ToolPlaces& places,
                                const std::vector<std::u16string>& installations,
                                const std::function<bool(const std::u16string&)>& usable) {
    const std::u16string gbakName = toolFileName(u"gbak");
    const std::u16string gfixName = toolFileName(u"gfix");
    FirebirdTools tools;
    addOnce(tools.searched, places.gbakFolder);
    addOnce(tools.searched, places.gfixFolder);
    // Without the test for an empty folder, the bare name "gbak" would be tried as a relative
    // path.
    if (!places.gbakFolder.empty() && usable(places.gbakFolder + gbakName)) {
        tools.gbak = places.gbakFolder + gbakName;
    }
    if (!places.gfixFolder.empty() && usable(places.gfixFolder + gfixName)) {
        tools.gfix = places.gfixFolder + gfixName;
    }
    // Operators copy both tools beside the program; the notice of a missing gfix names the
    // program folder too, so a gfix there is taken before any installation's.
    if (tools.gfix.empty() && !places.gbakFolder.empty() && usable(places.gbakFolder + gfixName)) {
        tools.gfix = places.gbakFolder + gfixName;
    }
    std::vector<std::u16string> folders;
    addOnce(folders, places.namedFolder);
    for (const std::u16string& folder : installations) addOnce(folders, folder);
    // Filled in before the early return, so the list names these folders even when both tools
    // stood in their own places.
    for (const std::u16string& folder : folders) addOnce(tools.searched, folder);
    if (tools.complete()) return tools;

    // Neither where it always stood: both from one installation, so that they match.
    if (tools.gbak.empty() && tools.gfix.empty()) {
        // Only a folder with both tools ends this pass; one that holds gbak alone is left for the
        // loop below.
        for (const std::u16string& folder : folders) {
            if (usable(folder + gbakName) && usable(folder + gfixName)) {
                tools.gbak = folder + gbakName;
                tools.gfix = folder + gfixName;
                return tools;
            }
        }
    }
    // Reached when one tool is still missing, or when no folder holds the pair. A tool already
    // found is kept, so gbak from one folder may be joined by gfix from a later one.
    for (const std::u16string& folder : folders) {
        if (tools.gbak.empty() && usable(folder + gbakName)) tools.gbak = folder + gbakName;
        if (tools.gfix.empty() && usable(folder + gfixName)) tools.gfix = folder + gfixName;
    }
    return tools;
}

// isql counts what came back. Firebird's own installations name it isql; Debian's package
// isql-fb, since its isql is another program's (unixODBC's). So one is taken only beside a gbak:
// that of the gbak chosen, else of the first folder that holds both.
std::u16string chooseIsql(const FirebirdTools& tools, const ToolPlaces& places,
                          const std::vector<std::u16string>& installations,
                          const std::function<bool(const std::u16string&)>& usable) {
    // The order matters: where a folder holds both names, isql-fb must win, as isql there may be
    // the other program.
    const std::u16string names[] = {toolFileName(u"isql-fb"), toolFileName(u"isql")};
    const auto isqlIn = [&](const std::u16string& folder) -> std::u16string {
        for (const std::u16string& name : names) {
            if (usable(folder + name)) return folder + name;
        }
        return {};
    };
    // A gbak without an isql beside it does not end the search; the folders below are still tried.
    if (!tools.gbak.empty()) {
        if (auto found = isqlIn(std::u16string(folderPart(tools.gbak))); !found.empty())
            return found;
    }
    std::vector<std::u16string> folders;
    addOnce(folders, places.namedFolder);
    for (const std::u16string& folder : installations) addOnce(folders, folder);
    const std::u16string gbakName = toolFileName(u"gbak");
    for (const std::u16string& folder : folders) {
        if (!usable(folder + gbakName)) continue;
        if (auto found = isqlIn(folder); !found.empty()) return found;
    }
    return {};
}

}  // namespace

FirebirdTools chooseFirebirdTools(const ToolPlaces& places,
                                  const std::vector<std::u16string>& installations,
                                  const std::function<bool(const std::u16string&)>& usable) {
    // Must come before chooseIsql, which reads tools.gbak.
    FirebirdTools tools = chooseGbakAndGfix(places, installations, usable);
    tools.isql = chooseIsql(tools, places, installations, usable);
    return tools;
}

FirebirdTools findFirebirdTools(const ToolPlaces& places) {
    std::vector<SkippedTool> skipped;
    // The callback fills the local list while the choice runs, so the list is moved into the
    // result only after the choice has returned.
    FirebirdTools tools =
        chooseFirebirdTools(places, firebirdToolFolders(), [&skipped](const std::u16string& path) {
            const ProgramCheck check = checkProgram(path);
            if (check.trust == ProgramTrust::OthersMayChange) {
                const SkippedTool tool{path, check.culprit};
                // The same path can be checked several times in one run, for instance gbak in the
                // search for a pair, then alone, then beside isql; it is still noted once.
                if (std::find(skipped.begin(), skipped.end(), tool) == skipped.end()) {
                    skipped.push_back(tool);
                }
            }
            // Any other outcome passes the program over as well, but leaves no entry in the
            // skipped list.
            return check.trust == ProgramTrust::Trusted;
        });
    tools.skipped = std::move(skipped);
    return tools;
}

std::vector<std::u16string> firebirdLogFiles(const FirebirdTools& tools) {
    std::vector<std::u16string> logs;
    if (!tools.gfix.empty()) {
        std::u16string folder(folderPart(tools.gfix));
        logs.push_back(folder + u"firebird.log");
        // folderPart returns a path that ends in a separator whole, so the separator has to go
        // before the folder above can be read: "/opt/firebird/bin/" becomes "/opt/firebird/bin",
        // and its folder part is "/opt/firebird/". For "C:\" nothing is left above, and no second
        // name is added.
        if (folder.size() > 1) folder.pop_back();
        const std::u16string above(folderPart(folder));
        if (!above.empty()) logs.push_back(above + u"firebird.log");
    }
    if constexpr (kSeparator == u'/') {
        // A failed listing must not lose the names already gathered beside gfix, so the error ends
        // here.
        try {
            for (const std::u16string& name : listEntries(u"/var/log/firebird", u".log")) {
                logs.push_back(u"/var/log/firebird/" + name);
            }
        } catch (const OsError&) {
            // Firebird's own folder, closed to others: nothing of it can be seen.
        }
    }
    return logs;
}

}  // namespace platform
