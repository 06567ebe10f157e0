/*
 * Words the end of a folder run and the notice for a restore that the operator stopped. The count
 * sentence, the closing notice and its caption all read the same FolderCount, so they agree with
 * one another. The stop notice walks over the databases, says where each one stands, and then
 * picks its advice by whether a folder was run and whether anything had been restored. Steps for
 * the administrator are gathered on the way and appended at the very end.
 */
#include "restore/texts/FolderTexts.h"

#include "restore/texts/TextParts.h"

namespace restore {

// The warning and failure parts appear just when their counts are above zero. With 5 backups, 3
// restored and 1 with a warning the line reads "Obnoveno záloh: 3 z 5, s upozorněním: 1,
// nepodařilo se: 2." notRestored() subtracts unsigned numbers, so `restored` must not exceed
// `backups`.
std::u16string folderCountLine(const FolderCount& count) {
    using text_parts::number;
    std::u16string line = u"Obnoveno záloh: " + number(static_cast<long long>(count.restored)) +
                          u" z " + number(static_cast<long long>(count.backups));
    if (count.withWarning > 0) {
        line += u", s upozorněním: " + number(static_cast<long long>(count.withWarning));
    }
    if (count.notRestored() > 0) {
        line += u", nepodařilo se: " + number(static_cast<long long>(count.notRestored()));
    }
    return line + u".";
}

Lines folderEndedLines(const FolderCount& count, const std::u16string& folder) {
    Lines lines{folderCountLine(count), u"Složka se zálohami:", folder};
    if (count.notRestored() > 0) {
        lines.push_back(u"Proč se které zálohy neobnovily a co udělat, řekla hlášení před tímto.");
    }
    return lines;
}

// The good caption must stay letter for letter what isGoodNews compares with, or the notice no
// longer counts as good news. A run with zero backups gets it too.
std::u16string folderEndedCaption(const FolderCount& count) {
    return count.notRestored() == 0 && count.withWarning == 0 ? u"V pořádku" : u"Upozornění";
}


using namespace text_parts;

Lines stoppedLines(const std::vector<StoppedAt>& stops, const std::vector<std::u16string>& restored,
                   const std::vector<std::u16string>& notRestored, bool folderMode) {
    Lines lines{u"Obnova byla přerušena."};
    // What only whoever helps can do goes after the operator's step.
    Lines forAdministrator;
    for (const StoppedAt& stop : stops) {
        // Without this a heading would be followed by an empty line where the path belongs.
        if (stop.database.empty()) continue;
        switch (stop.at) {
            case StoppedAt::Unchanged:
                lines = lines + Lines{u"Databáze zůstala beze změny:", stop.database};
                break;
            case StoppedAt::NotMade:
                lines = lines + Lines{u"Databáze nebyla vytvořena:", stop.database};
                break;
            // Both share the offline check below. Replaced alone adds previousLines, with
            // `existed` fixed to true, since Made means that no database stood there before.
            case StoppedAt::Replaced:
            case StoppedAt::Made:
                // The inner braces fill the argument of previousLines by position, so a change in
                // the order of its fields must be followed here.
                lines = lines + (stop.at == StoppedAt::Made
                                     ? Lines{u"Databáze už byla obnovena:", stop.database}
                                     : Lines{u"Databáze už byla nahrazena obnovenou:", stop.database} +
                                           previousLines({stop.previous, stop.earlierAside, true, stop.kept,
                                                          stop.keptBytes}));
                if (stop.offline) {
                    lines.push_back(u"Databáze ale zůstala nepřístupná. Dokud ji správce databáze "
                                    u"nezpřístupní, nelze s ní pracovat.");
                    // Gathered apart from `lines`, as the operator's advice has still to come;
                    // several offline databases add a command each.
                    forAdministrator = forAdministrator +
                                       Lines{u"Pro správce: databázi zpřístupní příkaz gfix "
                                             u"-online pod účtem " +
                                                 stop.gfixUser + u":",
                                             stop.database};
                }
                break;
        }
    }
    if (!folderMode) {
        return lines + Lines{u"Obnovu můžete kdykoli spustit znovu."} + forAdministrator;
    }
    if (!restored.empty()) lines = lines + Lines{u"Obnovené zálohy:"} + restored;
    if (!notRestored.empty()) lines = lines + Lines{u"Neobnovené zálohy:"} + notRestored;
    // Nothing was restored, so another run repeats no work and the plain advice is enough. The
    // longer text below is for runs with at least one restored backup.
    if (restored.empty()) {
        return lines + Lines{u"Obnovu můžete kdykoli spustit znovu."} + forAdministrator;
    }
    return lines +
           Lines{u"Spustíte-li obnovu celé složky znovu, obnoví se znovu i obnovené zálohy. "
                 u"Databáze z doby před touto obnovou zůstanou uchované pod vlastními jmény.",
                 u"Chcete-li obnovit jen neobnovené zálohy, obnovte každou samostatně."} +
           forAdministrator;
}

}  // namespace restore
