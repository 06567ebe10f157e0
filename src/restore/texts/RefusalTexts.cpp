/*
 * Builds the Czech notices an operator reads when a restore is refused, cannot begin, is ended by
 * an error, or finds what an interrupted run left behind. The functions look at no file or
 * database themselves: the caller has already found out what is wrong, and they turn its findings
 * into lines, keeping no state between calls. The usual order is the problem, the path on a line
 * of its own, kNotRestored, then the operator's next step. Some hand the problem and the reason to
 * refusal instead, and a few return only sentences meant for the inside of another notice, as
 * toolWontRunWhy does for toolUnusableLines.
 */
#include "restore/texts/RefusalTexts.h"

#include "restore/texts/TextParts.h"

namespace restore {

using namespace text_parts;

// Adjacent literals with no comma between them form one line, so here the commas, not the source
// rows, decide the line count: the first list gives four lines. The fourth ends with resetting the
// server, which is why the steps must follow it directly.
Lines lockedFileLines(const std::u16string& database) {
    Lines lines{u"Soubor " + database + u" nejde přepsat. Je otevřený.",
                u"Řešení: buď máte program spuštěný a v něm jsou otevřená tato data - přepněte se "
                u"do jiné databáze",
                u"nebo je tam někdo jiný - musí se přepnout jinam",
                u"a nebo tam nikdo není, pak se musí resetovat firebird server."};
    // Both branches spell out Lines because a bare braced list cannot be an operand of the
    // conditional operator. Both are also compiled on every platform, so each has to stay valid
    // everywhere, whichever one kServicesConsole selects.
    const Lines steps =
        platform::kServicesConsole
            ? Lines{u"Postup: Alt + Ctrl + Delete", u"Správce úloh", u"Služby",
                    u"Najděte FirebirdServerDefaultInstance",
                    u"Zmáčkněte pravé tlačítko myši a volte reset."}
            // The same steps as this system's service manager takes them.
            : Lines{u"Postup: otevřete terminál", u"a jako správce (root)",
                    u"restartujte službu Firebird:", u"systemctl restart firebird3.0",
                    u"Pak zkuste obnovu znovu."};
    return lines + steps;
}

Lines missingSourceLines(const std::u16string& backup) {
    return {u"Archivační soubor neexistuje", backup, kNotRestored,
            u"Soubor zálohy byl možná přesunut nebo přejmenován.",
            u"Vyberte ho tam, kde je teď, a zkuste obnovu znovu."};
}

Lines nameNotTextLines(const std::u16string& backup) {
    return {u"Název souboru zálohy obsahuje znaky, které nelze přečíst:", backup, kNotRestored,
            kNameDecidesFolder,
            u"Přejmenujte soubor zálohy na název firmy z běžných písmen a číslic a zkuste obnovu "
            u"znovu."};
}

Lines unusableNameLines(const std::u16string& backup) {
    return {u"Z názvu souboru zálohy nelze odvodit složku databáze, vedla by mimo složku data:",
            backup, kNotRestored, kNameDecidesFolder,
            u"Přejmenujte soubor zálohy na název firmy (například Firma.gbk) a zkuste obnovu "
            u"znovu."};
}

// The backup comes first and the settings file second, each under the sentence that introduces it.
// Both are plain strings, so swapped arguments would compile and tell the operator to rename a
// backup while showing the settings file.
Lines settingsNameLines(const std::u16string& backup, const std::u16string& settingsFile) {
    return {u"Podle názvu souboru zálohy by se databáze obnovila do složky, která by stála na místě "
            u"souboru nastavení programu:",
            backup, u"Soubor nastavení:", settingsFile, kNotRestored, kNameDecidesFolder,
            u"Přejmenujte soubor zálohy na název firmy (například Firma.gbk) a zkuste obnovu "
            u"znovu."};
}

// The three strings are printed in parameter order, each under its own label. The compiler cannot
// tell them apart, so a caller that swaps backup and earlierBackup would name the wrong file as
// the one already restored.
Lines sameDatabaseTwiceLines(const std::u16string& backup, const std::u16string& database,
                             const std::u16string& earlierBackup) {
    return {u"Záloha by přepsala databázi, kterou už obnovila jiná záloha z této složky.",
            u"Soubor zálohy:",
            backup,
            u"Databáze:",
            database,
            u"Už obnoveno ze souboru zálohy:",
            earlierBackup,
            kNotRestored,
            u"Chcete-li obnovit tuto zálohu místo dřívější, obnovte ji samostatně, jen tento soubor "
            u"zálohy."};
}

Lines toolsNotFoundLines(bool gbakMissing, bool gfixMissing,
                         const std::vector<std::u16string>& searched,
                         const std::vector<platform::SkippedTool>& skipped,
                         const std::u16string& settingsFile) {
    // At least one of the two flags has to be set. The choices below end in the gfix wording as
    // their last case, so a call with both false would still announce that gfix is missing.
    const bool both = gbakMissing && gfixMissing;
    Lines lines{both          ? u"Nástroje Firebirdu (programy gbak a gfix) nebyly nalezeny."
                : gbakMissing ? u"Nástroj Firebirdu, program gbak, nebyl nalezen."
                              : u"Nástroj Firebirdu, program gfix, nebyl nalezen.",
                both ? u"Program je hledal v těchto složkách:" : u"Program ho hledal v těchto složkách:"};
    // The folders go straight after the sentence ending in a colon. With an empty list that
    // sentence would introduce nothing.
    lines = lines + searched;
    // Platforms with registered installations were searched in more places than the listed
    // folders, so the notice adds them in words. The form with "je" speaks of both tools, the one
    // with "ho" of one.
    if (platform::kRegisteredInstallations) {
        lines.push_back(both ? u"Hledal je také v instalaci Firebirdu zapsané v registru Windows a "
                               u"ve složce Program Files\\Firebird."
                             : u"Hledal ho také v instalaci Firebirdu zapsané v registru Windows a "
                               u"ve složce Program Files\\Firebird.");
    }
    for (const platform::SkippedTool& tool : skipped) {
        lines = lines + Lines{u"Program tento nástroj vynechal, protože ho mohou změnit i jiní uživatelé počítače:",
                              tool.program};
        // The culprit is what others can change, which need not be the program itself. When the
        // two are equal the path already stands on the line above, and repeating it would tell
        // nothing new.
        if (tool.culprit != tool.program) {
            lines = lines + Lines{u"Jiní uživatelé mohou měnit:", tool.culprit};
        }
    }
    lines = lines + Lines{kNotRestored};
    // An empty package name means there is no package to recommend, so the general advice to
    // install Firebird is given. Otherwise the name goes inside the parentheses; it is turned into
    // a std::u16string first so that it can be joined to the literals with +.
    lines.push_back(platform::kFirebirdPackage.empty()
                        ? u"Požádejte správce počítače, aby nainstaloval Firebird (stačí jeho "
                          u"klientská část s nástroji), a zkuste obnovu znovu."
                        : u"Požádejte správce počítače, aby nainstaloval nástroje Firebirdu (balíček " +
                              std::u16string(platform::kFirebirdPackage) +
                              u"), a zkuste obnovu znovu.");
    // The text starts in lower case because it is handed over as part of a longer sentence. It
    // quotes the section name [NASTROJE], so renaming that section in the settings means changing
    // it here too.
    return lines + forAdministratorInSettings(
                       u"je-li Firebird nainstalován jinde, zapište jeho složku do oddílu "
                       u"[NASTROJE]",
                       settingsFile);
}

// The reason is placed between the program's path and kNotRestored, so its sentences can refer to
// the tool as "it" without naming it. An empty reason leaves the rest of the notice whole.
Lines toolUnusableLines(const std::u16string& program, const Lines& why) {
    return Lines{u"Nástroj Firebirdu nelze spustit:", program} + why +
           Lines{kNotRestored,
                 u"Požádejte správce počítače, aby instalaci Firebirdu opravil nebo Firebird "
                 u"nainstaloval znovu."};
}

// The order of the tests matters: a tool that never started has no meaningful exit code, and
// neither has one that ran out of time. For example, started with libraryMissing set and exit code
// 1 gives the sentence about fbclient, not the one with the code; the code is shown only when
// nothing more exact is known.
Lines toolWontRunWhy(bool started, int exitCode, bool timedOut, bool libraryMissing) {
    if (!started) return {u"Systém ho nedokáže spustit."};
    // The 30 seconds are written into the sentence, while the parameter says only that time ran
    // out. If the wait for the version changes, this text must change with it.
    if (timedOut) return {u"Na dotaz na svou verzi neodpověděl ani za 30 sekund."};
    if (libraryMissing) {
        return {u"Chybí mu knihovna Firebirdu (fbclient), která patří do stejné instalace."};
    }
    return {u"Skončil s chybou a neohlásil svou verzi (kód " + exitCodeText(exitCode) + u")."};
}

// The packer's name is printed inside parentheses in the first sentence, so it should be a short
// name and not a path or a sentence.
Lines packedBackupLines(const std::u16string& backup, const std::u16string& packer) {
    return {u"Soubor zálohy je zabalený (" + packer + u"):", backup, kNotRestored,
            u"Rozbalte ho a obnovte soubor zálohy (.gbk), který je uvnitř."};
}

Lines databaseNotBackupLines(const std::u16string& backup) {
    return {u"Vybraný soubor není záloha, ale databáze Firebirdu:", backup, kNotRestored,
            u"Obnovte místo něj soubor zálohy vytvořený programem gbak (s příponou .gbk)."};
}

Lines emptyBackupLines(const std::u16string& backup) {
    return {u"Soubor zálohy je prázdný:", backup, kNotRestored,
            u"Zkopírujte soubor zálohy ještě jednou z místa, kde vznikl (nebo použijte starší "
        u"zálohu), a zkuste obnovu znovu."};
}

Lines notABackupLines(const std::u16string& backup) {
    return {u"Vybraný soubor není záloha vytvořená programem gbak:", backup, kNotRestored,
            u"Obnovte místo něj soubor zálohy vytvořený programem gbak (obvykle s příponou .gbk)."};
}

// writtenBy stands alone in its sentences and must bring the product's name with it, while
// installedVersion follows the word "Firebird" already in the text and must be the version only.
// Mixing the two up would print the name twice or leave it out.
Lines backupTooNewLines(const std::u16string& backup, const std::u16string& writtenBy,
                        const std::u16string& installedVersion, const std::u16string& gbak) {
    return {u"Zálohu vytvořil novější Firebird, než jaký je na tomto počítači:",
            backup,
            u"Zálohy v tomto formátu zapisuje " + writtenBy + u".",
            u"Program gbak na tomto počítači (Firebird " + installedVersion +
                u") tento formát přečíst neumí:",
            gbak,
            kNotRestored,
            u"Databázi z této zálohy otevře jen server, na kterém běží " + writtenBy + u".",
            u"Požádejte správce databáze, aby rozhodl, kde a jak ji obnovit."};
}

// Nothing is compared here: the caller has already found that free is less than needed, and both
// are only printed. The text calls needed the least the database will take, so it must be a lower
// bound and not an exact size.
Lines restoreRoomLines(const std::u16string& backup, const std::u16string& folder,
                       std::uint64_t needed, std::uint64_t free, std::size_t keptCount,
                       std::uint64_t keptBytes) {
    Lines lines{u"Na disku s databází není pro obnovu dost místa:", folder,
                u"Obnovená databáze ze zálohy zabere nejméně " + sizeText(needed) + u", volných je " +
                    sizeText(free) + u".",
                u"Soubor zálohy:", backup, kNotRestored};
    // With no kept databases the whole hint is left out and keptBytes is not used; a line saying
    // that zero files take up room would only mislead.
    if (keptCount > 0) {
        // Czech needs three forms of the noun, for 1, for 2 to 4 and for 5 or more, so counted is
        // given all of them. The sentence also quotes the --forget command, which must stay the
        // same as the option the program accepts.
        lines.push_back(u"Uchované předchozí databáze ve složce databáze (" +
                        counted(keptCount, u"soubor", u"soubory", u"souborů") + u") zabírají " +
                        sizeText(keptBytes) + u"; ty, které už nepotřebujete, smažete příkazem "
                        u"obnova --forget.");
    }
    lines.push_back(u"Uvolněte místo na disku s databází a zkuste obnovu znovu.");
    return lines;
}

Lines folderNotMadeLines(const std::u16string& folder, const std::u16string& why) {
    return refusal({u"Složku databáze nelze vytvořit:", folder}, why);
}

Lines beingRestoredLines(const std::u16string& database) {
    return {u"Tuto databázi právě obnovuje jiné okno programu nebo jiný uživatel:", database,
            kNotRestored, u"Počkejte, až ta obnova skončí, a pak zkuste obnovu znovu."};
}

Lines lockNotTakenLines(const std::u16string& lockFile, const std::u16string& why) {
    return refusal(
        {u"Soubor, který brání dvěma obnovám téže databáze najednou, nelze vytvořit:", lockFile},
        why);
}

Lines backupIsTheDatabaseLines(const std::u16string& backup, const std::u16string& database) {
    return {u"Vybraný soubor zálohy je sama databáze, kterou by obnova přepsala:", backup,
            u"Databáze:", database, kNotRestored,
            u"Obnovte místo něj soubor zálohy vytvořený programem gbak (s příponou .gbk)."};
}

// The last branch is reached without being tested for, so SafetyCopy is whatever is neither
// LockFile nor Database. A new enumerator would be described as the safety copy until it gets a
// case of its own.
Lines notAFileLines(FileOfTheRestore which, const std::u16string& path) {
    // The phrases are in the genitive, because they follow "Na místě". The one for the lock file
    // ends with a comma that closes its relative clause before "je složka"; without it the
    // sentence would be wrong. The view points at literals, so it stays valid.
    const std::u16string_view file =
        which == FileOfTheRestore::LockFile
            ? u"souboru, který brání dvěma obnovám téže databáze najednou,"
        : which == FileOfTheRestore::Database ? u"databáze"
                                              : u"bezpečnostní kopie databáze";
    return {u"Na místě " + std::u16string(file) + u" je složka nebo jiná položka:", path,
            kNotRestored,
            u"Požádejte správce počítače, aby tuto položku odstranil nebo přesunul jinam."};
}

Lines privateFolderNotMadeLines(const std::u16string& folder, const std::u16string& why) {
    return refusal({u"Pracovní složku pro obnovu nelze vytvořit ve složce:", folder}, why);
}

Lines backupUnreadableLines(const std::u16string& backup, const std::u16string& why) {
    return refusal({u"Soubor zálohy nelze přečíst:", backup}, why);
}

Lines notAFolderLines(const std::u16string& folder) {
    return {u"Na místě složky databáze je odkaz nebo jiný objekt:", folder, kNotRestored,
            u"Požádejte správce počítače, aby odkaz odstranil nebo nahradil složkou."};
}

Lines stateFolderLines(const std::u16string& folder, const std::u16string& why) {
    return refusal({u"Složku pro záznamy obnovy nelze připravit:", folder}, why);
}

Lines workingFolderLines(const std::u16string& folder, const std::u16string& why) {
    return refusal({u"Složku se zálohami nelze otevřít:", folder}, why);
}

Lines notABackupExtensionLines(const std::u16string& file) {
    return {u"Program obnovuje jen soubory záloh s příponou .gbk nebo .GBK a tento soubor ji nemá:", file,
            kNotRestored,
            u"Je-li to záloha, přejmenujte ji tak, aby měla příponu .gbk, a zkuste obnovu znovu."};
}

// The character is shown inside Czech quotation marks so that the operator can find it in the path
// below. Which advice follows depends on where in the path it stands.
Lines pathForToolsLines(const std::u16string& path, char16_t character) {
    Lines lines{u"Cesta obsahuje znak „" + std::u16string(1, character) +
                    u"“, se kterým nástroje Firebirdu neumějí pracovat:",
                path, kNotRestored};
    // In the last name it is the backup's name (or the folder named after it) that must change.
    if (platform::lastName(path).find(character) != std::u16string_view::npos) {
        // With ł as the character, D:\data\Małe comes here, since the last name holds it and that
        // name follows from the backup's. D:\dała\Firma goes on to the advice about renaming the
        // folder. A path with the character in both places gets this advice first.
        return lines + Lines{kNameDecidesFolder,
                             u"Přejmenujte soubor zálohy na název firmy bez tohoto znaku a zkuste "
                             u"obnovu znovu."};
    }
    return lines + Lines{u"Přejmenujte složku tak, aby tento znak neobsahovala, a zkuste obnovu "
                         u"znovu."};
}

Lines backupNotAFileLines(const std::u16string& backup) {
    return {u"Vybraná záloha není obyčejný soubor (je to například zařízení nebo zvláštní "
            u"systémový soubor):",
            backup, kNotRestored, u"Obnovte místo ní soubor zálohy s příponou .gbk."};
}

Lines databaseIsALinkLines(const std::u16string& database) {
    return {u"Na místě databáze je odkaz na jiný soubor:", database, kNotRestored,
            u"Požádejte správce počítače, aby odkaz nahradil databází samotnou."};
}

Lines databaseNotCheckedLines(const std::u16string& database, const std::u16string& why) {
    return refusal(
        {u"Databázi nelze otevřít, a proto nelze ověřit, že ji nikdo nepoužívá:", database}, why);
}

Lines notStartedLines(const std::u16string& backup, const Lines& why) {
    // The empty case has to be settled before the next statement: end() - 1 and back() on an empty
    // list are undefined behaviour.
    if (why.empty()) return {u"Zálohu nelze obnovit:", backup, kNotRestored, kTryAgainThenAsk};
    // Only the last line of why is passed as the reason; the ones before it join the heading. With
    // why = {A, B, C}, the heading becomes the sentence, the backup, A and B, and the reason is C.
    // Callers must therefore put the actual reason last.
    return refusal(Lines{u"Zálohu nelze obnovit:", backup} + Lines(why.begin(), why.end() - 1),
                   why.back());
}

// Splits why as notStartedLines does, but names no backup, for trouble that is not tied to one.
// With a single line the heading is empty and that line is the reason.
Lines notRestoredLines(const Lines& why) {
    if (why.empty()) return {kNotRestored, kTryAgainThenAsk};
    return refusal(Lines(why.begin(), why.end() - 1), why.back());
}

Lines settingsUnreadableLines(const std::u16string& file, const std::u16string& why) {
    // Only the cause is taken from why, because the notice ends with a step of its own: the
    // settings file has to be repaired, and trying again would not help until then.
    return {u"Soubor nastavení nelze přečíst:", file, split(why).cause, kNotRestored,
            u"Požádejte správce počítače, aby soubor nastavení opravil."};
}

Lines unexpectedErrorLines(const std::u16string& detail, bool outOfMemory) {
    // Closing other programs helps only where memory ran out; any other error is one to try
    // again and, if it comes back, to hand on.
    Lines lines{outOfMemory ? u"Počítači došla paměť." : u"V programu nastala neočekávaná chyba.",
                u"Obnova byla ukončena. Databáze se nahrazuje, jen když se obnova podaří.",
                outOfMemory ? u"Zavřete ostatní programy a zkuste obnovu znovu."
                            : u"Zkuste obnovu znovu. Pokud se chyba opakuje, pošlete tento popis "
                              u"správci počítače."};
    // Without a detail the notice stays at three lines; with one it grows to five. The label is
    // added only together with the detail, so it never introduces an empty line.
    if (!detail.empty()) {
        // The library's own words, English: for whoever helps, never the operator's step.
        lines.push_back(u"Pro správce, pokud se chyba opakuje (popis chyby v angličtině):");
        lines.push_back(detail);
    }
    return lines;
}

// Has neither kNotRestored nor a next step, unlike toolUnusableLines, which opens with the same
// sentence: these lines only say why, and the notice they are put into has to say the rest.
Lines toolNotStartedLines(const std::u16string& program) {
    return {u"Nástroj Firebirdu nelze spustit:", program};
}

Lines jobFailedLines(const std::u16string& detail, bool outOfMemory) {
    // Running out of memory is tested first and drops the detail, since the sentence already names
    // the cause. The two cases below differ in their ending: a full stop when nothing more is
    // known, a colon when the detail follows.
    if (outOfMemory) return {u"Počítači došla paměť."};
    if (detail.empty()) return {u"V programu nastala neočekávaná chyba."};
    return {u"V programu nastala neočekávaná chyba:", detail};
}

// Speaks of the earlier run, so it has no kNotRestored line. It promises that no later restore
// will overwrite the file and that it may be deleted, so it may be used only once the previous
// database really stands at recoveredAt under a name of its own.
Lines interruptedPreviousRecoveredLines(const std::u16string& database,
                                        const std::u16string& recoveredAt) {
    return {u"Předchozí obnova této databáze byla přerušena až po přepsání databáze:", database,
            u"Databáze ve stavu před přerušenou obnovou je uložena v samostatném souboru:",
            recoveredAt,
            u"Žádná další obnova ji nepřepíše. Zkontrolujte ji; až ji nebudete potřebovat, můžete "
            u"ji smazat."};
}

Lines othersInterruptedRunLines(const std::u16string& folder, const std::u16string& owner) {
    // An unknown owner changes how the sentence begins. With an empty owner it reads "Může v ní
    // být databáze…"; with the owner Jana it reads "Patří uživateli Jana a může v ní být
    // databáze…". The second half is shared, so it has to fit both beginnings.
    return {u"Ve složce databáze zůstala pracovní složka přerušené obnovy jiného uživatele:", folder,
            (owner.empty() ? u"Může" : u"Patří uživateli " + owner + u" a může") +
                std::u16string(u" v ní být databáze ve stavu před přerušenou obnovou."),
            u"Požádejte tohoto uživatele nebo správce počítače, aby ji zkontroloval."};
}

// Opens like interruptedPreviousRecoveredLines but ends with the opposite advice: here the file
// was not moved to a name of its own, so the operator is told not to delete it before an
// administrator has looked at it. Only the cause is taken from why, because that warning is the
// step.
Lines interruptedSafetyCopyKeptLines(const std::u16string& database,
                                     const std::u16string& previousAt, const std::u16string& why) {
    return {u"Předchozí obnova této databáze byla přerušena až po přepsání databáze:", database,
            u"Databázi ve stavu před přerušenou obnovou se nepodařilo uložit jako bezpečnostní "
            u"kopii.",
            split(why).cause, u"Zůstala v souboru:", previousAt,
            u"Tento soubor nemažte, dokud ho nezkontroluje správce počítače."};
}

}  // namespace restore
