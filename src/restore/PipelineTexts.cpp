#include "restore/PipelineTexts.h"

#include "platform/Paths.h"
#include "platform/Text.h"
#include "restore/RestoreProgress.h"

namespace restore {
namespace {

const std::u16string kNotRestored = u"Obnova neproběhla";

std::u16string unchanged(const std::u16string& database, bool existed) {
    return existed ? u"Databáze " + database + u" zůstala beze změny."
                   : u"Databáze " + database + u" nevznikla.";
}

}  // namespace

Lines lockedFileLines(const std::u16string& database) {
    Lines lines{u"Soubor " + database + u" nejde přepsat. Je otevřený.",
                u"Řešení: buď máte program spuštěný a v něm jsou otevřená tato data - přepněte se "
                u"do jiné databáze",
                u"nebo je tam někdo jiný - musí se přepnout jinam",
                u"a nebo tam nikdo není, pak se musí resetovat firebird server."};
    const Lines steps =
        platform::kServicesConsole
            ? Lines{u"Postup: Alt + Ctrl + Delete", u"Správce úloh", u"Služby",
                    u"Najděte FirebirdServerDefaultInstance",
                    u"Zmáčkněte pravé tlačítko myši a volte reset."}
            // The same steps as this system's service manager takes them.
            : Lines{u"Postup: otevřete terminál", u"a jako správce (root)",
                    u"restartujte službu Firebird:", u"systemctl restart firebird3.0",
                    u"Pak zkuste obnovu znovu."};
    lines.insert(lines.end(), steps.begin(), steps.end());
    return lines;
}

Lines openedMeanwhileLines(const std::u16string& database, const std::u16string& restoredAt) {
    Lines lines = lockedFileLines(database);
    lines.push_back(u"Obnovená data jsou v souboru " + restoredAt);
    return lines;
}

Lines missingSourceLines() { return {u"Archivační soubor neexistuje", kNotRestored}; }

Lines nameNotTextLines(const std::u16string& backup) {
    return {u"Název archivačního souboru nelze použít (obsahuje neplatné znaky):", backup,
            kNotRestored};
}

Lines unusableNameLines(const std::u16string& backup) {
    return {u"Z názvu archivačního souboru " + backup,
            u"nelze odvodit složku databáze (vedla by mimo složku data).", kNotRestored};
}

Lines sameDatabaseTwiceLines(const std::u16string& backup, const std::u16string& database,
                             const std::u16string& earlierBackup) {
    return {u"Záloha " + backup, u"by přepsala databázi " + database + u",",
            u"kterou už obnovila záloha " + earlierBackup + u".", kNotRestored};
}

Lines toolUnusableLines(const std::u16string& program, bool present) {
    return {present ? u"Nástroj Firebirdu nelze spustit:" : u"Nástroj Firebirdu nebyl nalezen:",
            program, kNotRestored};
}

Lines folderNotMadeLines(const std::u16string& folder, const std::u16string& why) {
    return {u"Složku databáze nelze vytvořit:", folder, why, kNotRestored};
}

Lines beingRestoredLines(const std::u16string& database) {
    return {u"Databázi " + database, u"právě obnovuje jiné spuštění programu.", kNotRestored};
}

Lines lockNotTakenLines(const std::u16string& lockFile, const std::u16string& why) {
    return {u"Zámek obnovy nelze vytvořit:", lockFile, why, kNotRestored};
}

Lines backupIsTheDatabaseLines(const std::u16string& backup, const std::u16string& database) {
    return {u"Záloha " + backup, u"je sama databází " + database + u".", kNotRestored};
}

Lines notAFileLines(const std::u16string& path) {
    return {u"Na místě souboru " + path + u" je složka nebo jiný objekt.", kNotRestored};
}

Lines privateFolderNotMadeLines(const std::u16string& folder, const std::u16string& why) {
    return {u"Pracovní složku pro obnovu nelze vytvořit ve složce " + folder + u":", why,
            kNotRestored};
}

Lines backupUnreadableLines(const std::u16string& backup, const std::u16string& why) {
    return {u"Archivační soubor nelze číst:", backup, why, kNotRestored};
}

Lines notAFolderLines(const std::u16string& folder) {
    return {u"Složka databáze " + folder + u" není složka, ale odkaz nebo jiný objekt.",
            kNotRestored};
}

Lines stateFolderLines(const std::u16string& folder, const std::u16string& why) {
    return {u"Složku pro záznamy obnovy nelze připravit:", folder, why, kNotRestored};
}

Lines workingFolderLines(const std::u16string& folder, const std::u16string& why) {
    return {u"Do složky " + folder + u" nelze vstoupit:", why, kNotRestored};
}

Lines notABackupExtensionLines(const std::u16string& file) {
    return {u"Soubor", file, u"nemá příponu .gbk ani .GBK. Obnovují se jen zálohy s jednou z nich.",
            kNotRestored};
}

Lines pathForToolsLines(const std::u16string& path, char16_t character) {
    return {u"Cestu nelze předat programu gbak, obsahuje znak „" + std::u16string(1, character) +
                u"“, který kódová stránka systému nezná:",
            path, u"Přejmenujte složku nebo soubor tak, aby ten znak neobsahovaly.", kNotRestored};
}

Lines backupNotAFileLines(const std::u16string& backup) {
    return {u"Archivační soubor není obyčejný soubor (je to roura, zařízení nebo jiný objekt):",
            backup, kNotRestored};
}

Lines databaseIsALinkLines(const std::u16string& database) {
    return {u"Na místě databáze je odkaz na jiný soubor:", database,
            u"Odkaz odstraňte nebo ho nahraďte databází samotnou.", kNotRestored};
}

Lines databaseNotCheckedLines(const std::u16string& database, const std::u16string& why) {
    return {u"Databázi nelze otevřít, a proto nelze ověřit, že ji nikdo nepoužívá:", database, why,
            kNotRestored};
}

Lines databaseNotCheckedBeforeReplaceLines(const std::u16string& database,
                                           const std::u16string& why,
                                           const std::u16string& restoredAt) {
    return {u"Databázi nelze otevřít, a proto nelze ověřit, že ji nikdo nepoužívá:", database, why,
            unchanged(database, true), u"Obnovená data jsou v souboru " + restoredAt};
}

Lines lockLostLines(const std::u16string& database, const std::u16string& lockFile,
                    const std::u16string& restoredAt) {
    return {u"Zámek obnovy byl během obnovy odstraněn:", lockFile,
            u"Databázi mohlo mezitím začít obnovovat jiné spuštění programu.",
            unchanged(database, true), u"Obnovená data jsou v souboru " + restoredAt};
}

Lines notStartedLines(const std::u16string& backup, const std::u16string& why) {
    return {u"Záloha: " + backup, why, kNotRestored};
}

Lines settingsUnreadableLines(const std::u16string& file, const std::u16string& why) {
    return {u"Soubor nastavení nelze přečíst:", file, why, kNotRestored};
}

Lines interruptedSafetyCopyLines(const std::u16string& database, const std::u16string& safetyCopy) {
    return {u"Předchozí obnova databáze " + database + u" byla přerušena po přepsání databáze.",
            u"Databáze, jak byla před ní, je teď bezpečnostní kopií:", safetyCopy};
}

Lines interruptedSafetyCopyKeptLines(const std::u16string& database,
                                     const std::u16string& previousAt, const std::u16string& why) {
    return {u"Předchozí obnova databáze " + database + u" byla přerušena po přepsání databáze.",
            u"Databáze, jak byla před ní, je v souboru " + previousAt, why};
}

Lines restoreFailedLines(const std::u16string& backup, const std::u16string& database,
                         bool databaseExisted, const std::vector<std::u16string>& gbakWords,
                         const std::u16string& logPath) {
    Lines lines{u"Obnova se nepodařila", u"Záloha: " + backup, unchanged(database, databaseExisted)};
    lines.insert(lines.end(), gbakWords.begin(), gbakWords.end());
    if (!logPath.empty()) lines.push_back(u"Podrobnosti zapsal gbak do souboru " + logPath);
    return lines;
}

Lines replaceFailedLines(const std::u16string& backup, const std::u16string& database,
                         const std::u16string& why, const std::u16string& restoredAt) {
    return {u"Obnova se nepodařila",
            u"Záloha: " + backup,
            u"Obnovenou databázi nelze přejmenovat na " + database + u":",
            why,
            unchanged(database, true),
            u"Obnovená data jsou v souboru " + restoredAt};
}

Lines safetyCopyFailedLines(const std::u16string& safetyCopy, const std::u16string& database,
                            const std::u16string& why, const std::u16string& restoredAt) {
    return {u"Obnova se nepodařila",
            u"Zálohu stávající databáze nelze vytvořit:",
            safetyCopy,
            why,
            unchanged(database, true),
            u"Obnovená data jsou v souboru " + restoredAt};
}

Lines safetyCopyNotStoredLines(const std::u16string& safetyCopy, const std::u16string& why,
                               const std::u16string& previousAt) {
    return {u"Obnova se podařila, ale zálohu stávající databáze nelze uložit jako",
            safetyCopy + u":", why, u"Předchozí databáze je v souboru " + previousAt};
}

Lines onlineWithoutIndexesLines(const std::u16string& database, const std::u16string& logPath) {
    return {u"Obnova proběhla, ale některé indexy se nepodařilo aktivovat.",
            u"Databáze " + database + u" byla převedena do režimu online bez nich.",
            u"Podrobnosti zapsal gbak do souboru " + logPath};
}

Lines leftOfflineLines(const std::u16string& database, const std::u16string& gfixUser,
                       const std::u16string& logPath) {
    return {u"Obnova proběhla, ale některé indexy se nepodařilo aktivovat.",
            u"Databázi " + database + u" se nepodařilo převést do režimu online, zůstává offline.",
            u"Převeďte ji do režimu online příkazem gfix -online -user " + gfixUser +
                u" -password <heslo> \"" + database + u"\"",
            u"Podrobnosti zapsal gbak do souboru " + logPath};
}

std::u16string serviceFallbackNote(const std::u16string& serviceManager) {
    return u"obnova: správce služeb " + serviceManager +
           u" není dostupný, obnovuji přes síťové spojení se serverem (pomaleji).";
}

bool serviceUnreachable(const std::u16string& output) {
    // What gbak says when it cannot attach to the service manager: a server that refuses
    // services, or a name the server does not know.
    static constexpr std::u16string_view kSigns[] = {u"attach to services manager", u"service_mgr",
                                                     u"unavailable database",
                                                     u"feature is not supported"};
    for (const std::u16string_view sign : kSigns) {
        if (output.find(sign) != std::u16string::npos) return true;
    }
    return false;
}

Lines stoppedLines(const std::u16string& database, bool databaseExisted,
                   const std::vector<std::u16string>& restored,
                   const std::vector<std::u16string>& notRestored, bool folderMode) {
    Lines lines{u"Obnova byla přerušena."};
    if (!database.empty()) {
        lines.push_back(databaseExisted ? u"Databáze zůstala beze změny:" : u"Databáze nevznikla:");
        lines.push_back(database);
    }
    if (folderMode) {
        if (!restored.empty()) {
            lines.push_back(u"Obnovené zálohy:");
            lines.insert(lines.end(), restored.begin(), restored.end());
        }
        if (!notRestored.empty()) {
            lines.push_back(u"Neobnovené zálohy:");
            lines.insert(lines.end(), notRestored.begin(), notRestored.end());
        }
    }
    return lines;
}

std::vector<std::u16string> gbakWords(const std::u16string& output, std::size_t count) {
    std::vector<std::u16string> own;
    std::vector<std::u16string> any;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) end = output.size();
        const std::u16string line = platform::trimmed(output.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        any.push_back(line);
        // Its reports of progress (-v) are not what went wrong.
        if (isProgressLine(line)) continue;
        const bool says = line.rfind(u"gbak:", 0) == 0 || line.find(u"ERROR") != line.npos;
        if (says && line.find(u"Exiting before completion") == line.npos) {
            own.push_back(line);
        }
    }
    std::vector<std::u16string>& chosen = own.empty() ? any : own;
    if (chosen.size() > count) chosen.erase(chosen.begin(), chosen.end() - static_cast<long>(count));
    return chosen;
}

}  // namespace restore
