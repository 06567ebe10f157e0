/*
 * Words the Czech notices, captions and log notes of a restore and of a verification. The
 * functions take paths, reasons and results already gathered elsewhere and return lines of text;
 * they open no file and keep no state between calls. A system's reason goes through split, which
 * parts its cause from its step, so that the step can stand near the end of a notice. Failures
 * reported by gbak go through causeAndStep, which picks the cause, the step and the
 * administrator's hint. Smaller builders such as keptAside, unchanged and previousLines supply the
 * passages that several notices share.
 */
#include "restore/PipelineTexts.h"

#include "platform/Paths.h"
#include "platform/Text.h"
#include "restore/RestoreProgress.h"
#include "restore/RestoreVerdict.h"
#include "restore/Verification.h"

namespace restore {
namespace {

// Design words: the closing line of every refusal.
const std::u16string kNotRestored = u"Obnova neproběhla";
const std::u16string kTryAgain = u"Zkuste obnovu znovu.";
// The step where nothing tells a better one.
const std::u16string kTryAgainThenAsk =
    u"Zkuste obnovu znovu. Pokud se chyba opakuje, pošlete toto hlášení správci počítače.";
const std::u16string kKeptAt = u"Obnovená data jsou uložena v souboru:";
// Whoever renames a backup renames the firm's folder.
const std::u16string kNameDecidesFolder =
    u"Název souboru zálohy určuje složku databáze: záloha Firma.gbk se obnoví do složky Firma "
    u"ve složce data.";

// With `existed` false the notice says that no database came to be, since there was none to stay
// unchanged.
Lines unchanged(const std::u16string& database, bool existed) {
    return {existed ? u"Databáze zůstala beze změny:" : u"Databáze nevznikla:", database};
}

// The left side is taken by value and extended, so a chain of `+` keeps the order in which it is
// written and leaves named operands as they were. The notices depend on that order, because the
// step has to come after what happened.
Lines operator+(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// Where restored data lie aside, and which folder may go once they are of no use: that one, named,
// never the database's folder it stands in.
Lines keptAside(const std::u16string& restoredAt) {
    std::u16string folder(platform::folderPart(restoredAt));
    // The last character goes, so that the folder is shown without its closing separator. A folder
    // of one character, such as "/", is kept, since nothing would be left of it.
    if (folder.size() > 1) folder.pop_back();
    return {kKeptAt, restoredAt,
            u"Až obnovená data zkontrolujete nebo je nebudete potřebovat, můžete smazat tuto "
            u"složku (jen ji, ne složku databáze):",
            folder};
}

// A reason as the platform words it ("Přístup byl odepřen (kód 13). Požádejte…"): what
// happened with its code, and the step that follows the code, if any; the step goes last in a
// notice, after what became of the restore.
struct Reason {
    std::u16string cause;
    std::u16string step;
};
Reason split(const std::u16string& why) {
    // Searches from the end, so an earlier "(kód " in the text is not mistaken for the code. For
    // "Přístup byl odepřen (kód 13). Požádejte…" `code` is 20 and `end` is 27; the cause is the
    // first 29 characters, up to and including the full stop, and the trimmed rest is the step.
    // Without a code, or without ")." after it, the whole text is the cause and the step stays
    // empty, which tells the callers to use their general one.
    const size_t code = why.rfind(u"(kód ");
    if (code == std::u16string::npos) return {why, {}};
    const size_t end = why.find(u").", code);
    if (end == std::u16string::npos) return {why, {}};
    std::u16string step = platform::trimmed(std::u16string_view(why).substr(end + 2));
    return {why.substr(0, end + 2), std::move(step)};
}

// "Pro správce: … souboru nastavení:" and the file, or a full stop where none is known.
Lines forAdministratorInSettings(const std::u16string& sentence, const std::u16string& file) {
    if (file.empty()) return {u"Pro správce: " + sentence + u" souboru nastavení."};
    return {u"Pro správce: " + sentence + u" souboru nastavení:", file};
}

// A refusal for a system's reason: what, the cause, that nothing was restored, and one step.
Lines refusal(Lines what, const std::u16string& why) {
    // The step that came with the reason is preferred, because it answers that very error code.
    // The general advice is used where split found none.
    const Reason reason = split(why);
    return what + Lines{reason.cause, kNotRestored,
                        reason.step.empty() ? kTryAgainThenAsk : reason.step};
}

// The digits and the minus sign are plain ASCII, so the lossy conversion has nothing to lose here.
std::u16string number(long long value) { return platform::fromUtf8Lossy(std::to_string(value)); }

// An exit status as the system reports it: Windows' own (0xC0000135…) in hexadecimal.
std::u16string exitCodeText(int code) {
    // Codes from 0 to 65535 are shown in decimal. Negative and larger ones go on to the
    // hexadecimal form: -1073741515 becomes 0xC0000135, and 70000 becomes 0x00011170.
    if (code >= 0 && code <= 0xffff) return number(code);
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // Made unsigned so that the shifts below bring in zeros and a negative code shows its bit
    // pattern.
    auto value = static_cast<std::uint32_t>(code);
    std::u16string text;
    // The lowest four bits come first, so each digit is put in front of those before it. Eight
    // rounds give a fixed width, with leading zeros kept.
    for (int i = 0; i < 8; ++i, value >>= 4) text.insert(text.begin(), kDigits[value & 0xf]);
    return u"0x" + text;
}

}  // namespace

// Recognises good news by the exact caption. verifyCaption returns the second of these wordings,
// so a change to the text there must be made here as well, or a good verification would no longer
// be recognised.
bool isGoodNews(const std::u16string& caption) {
    return caption == u"V pořádku" || caption == u"Záloha ověřena";
}

Lines lockedFileLines(const std::u16string& database) {
    // The first line has to remain a complete statement that names the database:
    // openedMeanwhileLines takes it alone and puts other lines between it and the steps.
    Lines lines{u"Soubor " + database + u" nejde přepsat. Je otevřený.",
                u"Řešení: buď máte program spuštěný a v něm jsou otevřená tato data - přepněte se "
                u"do jiné databáze",
                u"nebo je tam někdo jiný - musí se přepnout jinam",
                u"a nebo tam nikdo není, pak se musí resetovat firebird server."};
    // The steps depend on the platform: where there is a services console they lead through it,
    // elsewhere they give the terminal command for the service.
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

Lines openedMeanwhileLines(const std::u16string& database, const std::u16string& restoredAt) {
    // Where the restored data are, before the steps that end the notice.
    const Lines locked = lockedFileLines(database);
    // The result is the statement that the file is open, then the four lines of keptAside, then
    // the remaining lines of the locked-file notice. Taking the front and `begin() + 1` relies on
    // lockedFileLines returning at least one line, which it does on both platforms.
    return Lines{locked.front()} + keptAside(restoredAt) + Lines(locked.begin() + 1, locked.end());
}

Lines missingSourceLines(const std::u16string& backup) {
    return {u"Archivační soubor neexistuje", backup, kNotRestored,
            u"Soubor zálohy byl možná přesunut nebo přejmenován.",
            u"Obnovte ho z místa, kde je teď."};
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

Lines sameDatabaseTwiceLines(const std::u16string& backup, const std::u16string& database,
                             const std::u16string& earlierBackup) {
    // Two backups and a database appear in this one notice, so each path gets a label of its own;
    // without labels the two backups could not be told apart.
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
    // At least one of the flags has to be true. The wording tests both, then gbak, and takes
    // whatever remains as gfix, so with neither flag set it would still say that gfix is missing.
    const bool both = gbakMissing && gfixMissing;
    Lines lines{both          ? u"Nástroje Firebirdu (programy gbak a gfix) nebyly nalezeny."
                : gbakMissing ? u"Nástroj Firebirdu, program gbak, nebyl nalezen."
                              : u"Nástroj Firebirdu, program gfix, nebyl nalezen.",
                both ? u"Program je hledal v těchto složkách:" : u"Program ho hledal v těchto složkách:"};
    lines = lines + searched;
    // The registry and Program Files are mentioned only on the platform that looks there;
    // elsewhere the list of searched folders stands alone.
    if (platform::kRegisteredInstallations) {
        lines.push_back(both ? u"Hledal je také v instalaci Firebirdu zapsané v registru Windows a "
                               u"ve složce Program Files\\Firebird."
                             : u"Hledal ho také v instalaci Firebirdu zapsané v registru Windows a "
                               u"ve složce Program Files\\Firebird.");
    }
    // A tool that was found but passed over is named with the reason. Otherwise the operator would
    // read that nothing was found while the program is plainly there.
    for (const platform::SkippedTool& tool : skipped) {
        lines = lines + Lines{u"Vynechán, protože ho mohou změnit i jiní uživatelé počítače:",
                              tool.program};
        // The culprit is what other users can change. When that is the program itself, its path
        // already stands in the line above and is not repeated.
        if (tool.culprit != tool.program) {
            lines = lines + Lines{u"Jiní uživatelé mohou měnit:", tool.culprit};
        }
    }
    lines = lines + Lines{kNotRestored};
    // Where the platform has a package with the tools, its name is given to the administrator. An
    // empty package name selects the advice to install Firebird itself.
    lines.push_back(platform::kFirebirdPackage.empty()
                        ? u"Požádejte správce počítače, aby nainstaloval Firebird (stačí jeho "
                          u"klientská část s nástroji), a zkuste obnovu znovu."
                        : u"Požádejte správce počítače, aby nainstaloval nástroje Firebirdu (balíček " +
                              std::u16string(platform::kFirebirdPackage) +
                              u"), a zkuste obnovu znovu.");
    return lines + forAdministratorInSettings(
                       u"je-li Firebird nainstalován jinde, zapište jeho složku do oddílu "
                       u"[NASTROJE]",
                       settingsFile);
}

Lines toolUnusableLines(const std::u16string& program, const Lines& why) {
    // `why` is set directly below the program's path, so its sentences may refer to the tool
    // without naming it, as those of toolWontRunWhy do.
    return Lines{u"Nástroj Firebirdu nelze spustit:", program} + why +
           Lines{kNotRestored,
                 u"Požádejte správce počítače, aby instalaci Firebirdu opravil nebo Firebird "
                 u"nainstaloval znovu."};
}

Lines toolWontRunWhy(bool started, int exitCode, bool timedOut, bool libraryMissing) {
    // The order of the tests matters. The exit code is shown only in the last case, so a tool that
    // never started or did not answer in time is not reported with a code that says nothing about
    // it. The 30 seconds are part of the text, not a parameter, so the wait behind `timedOut` has
    // to agree with them.
    if (!started) return {u"Systém ho nedokáže spustit."};
    if (timedOut) return {u"Na dotaz na svou verzi neodpověděl ani za 30 sekund."};
    if (libraryMissing) {
        return {u"Chybí mu knihovna Firebirdu (fbclient), která patří do stejné instalace."};
    }
    return {u"Skončil s chybou a neohlásil svou verzi (kód " + exitCodeText(exitCode) + u")."};
}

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
            u"Zkopírujte soubor zálohy znovu z místa, kde vznikl, nebo použijte starší zálohu, a "
            u"zkuste obnovu znovu."};
}

Lines notABackupLines(const std::u16string& backup) {
    return {u"Vybraný soubor není záloha vytvořená programem gbak:", backup, kNotRestored,
            u"Obnovte místo něj soubor zálohy vytvořený programem gbak (obvykle s příponou .gbk)."};
}

Lines backupTooNewLines(const std::u16string& backup, const std::u16string& writtenBy,
                        const std::u16string& installedVersion, const std::u16string& gbak) {
    // `writtenBy` is put into the sentences as it comes and must read as a full name, while
    // `installedVersion` is the bare version, since the word Firebird is written in front of it
    // here. The path of gbak is shown too, because a computer may hold more than one installation.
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

Lines folderNotMadeLines(const std::u16string& folder, const std::u16string& why) {
    return refusal({u"Složku databáze nelze vytvořit:", folder}, why);
}

Lines beingRestoredLines(const std::u16string& database) {
    return {u"Tuto databázi právě obnovuje jiné okno programu nebo jiný uživatel:", database,
            kNotRestored, u"Počkejte, až ta obnova skončí, a pak zkuste obnovu znovu."};
}

Lines lockNotTakenLines(const std::u16string& lockFile, const std::u16string& why) {
    // The reason is passed on unsplit, and refusal does the rest: the cause goes under the path of
    // the lock file, and the step becomes the last line.
    return refusal(
        {u"Soubor, který brání dvěma obnovám téže databáze najednou, nelze vytvořit:", lockFile},
        why);
}

Lines backupIsTheDatabaseLines(const std::u16string& backup, const std::u16string& database) {
    return {u"Vybraný soubor zálohy je sama databáze, kterou by obnova přepsala:", backup,
            u"Databáze:", database, kNotRestored,
            u"Obnovte místo něj soubor zálohy vytvořený programem gbak (s příponou .gbk)."};
}

Lines notAFileLines(const std::u16string& path) {
    return {u"Na místě souboru je složka nebo jiná položka:", path, kNotRestored,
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
    return {u"Jeden soubor zálohy program obnoví, jen když má příponu .gbk nebo .GBK:", file,
            kNotRestored,
            u"Je-li to záloha, přejmenujte ji tak, aby měla příponu .gbk, a zkuste obnovu znovu."};
}

Lines pathForToolsLines(const std::u16string& path, char16_t character) {
    // `character` is a single UTF-16 unit and is quoted in the notice. Which step follows depends
    // on where it stands in the path. With x as the character, "/data/Firmax.gbk" asks for the
    // backup to be renamed, while "/data/axb/Firma.gbk" asks for the folder. When it stands in
    // both places the backup's name is dealt with first.
    Lines lines{u"Cesta obsahuje znak „" + std::u16string(1, character) +
                    u"“, se kterým nástroje Firebirdu neumějí pracovat:",
                path, kNotRestored};
    // In the last name it is the backup's name (or the folder named after it) that must change.
    if (platform::lastName(path).find(character) != std::u16string_view::npos) {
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
    // No restored data are mentioned, unlike in databaseNotCheckedBeforeReplaceLines, which takes
    // the place where they lie and says that the old database is unchanged.
    return refusal(
        {u"Databázi nelze otevřít, a proto nelze ověřit, že ji nikdo nepoužívá:", database}, why);
}

Lines databaseNotCheckedBeforeReplaceLines(const std::u16string& database,
                                           const std::u16string& why,
                                           const std::u16string& restoredAt) {
    // Put together by hand rather than through refusal, because restored data already exist at
    // this point. The notice has to say that the old database is untouched and where the new data
    // lie before it comes to the step.
    const Reason reason = split(why);
    return Lines{u"Databázi nelze otevřít, a proto nelze ověřit, že ji nikdo nepoužívá:", database,
                 reason.cause} +
           unchanged(database, true) + keptAside(restoredAt) +
           Lines{reason.step.empty() ? kTryAgainThenAsk : reason.step};
}

Lines lockLostLines(const std::u16string& database, const std::u16string& lockFile,
                    const std::u16string& restoredAt) {
    // Says that the database is unchanged, so this notice fits only before the replacement. There
    // is no system's reason to split here, and the step is simply to try again.
    return Lines{u"Během obnovy někdo odstranil soubor, který brání dvěma obnovám téže databáze "
                 u"najednou:",
                 lockFile, u"Databázi mohl mezitím začít obnovovat někdo jiný."} +
           unchanged(database, true) + keptAside(restoredAt) + Lines{kTryAgain};
}

Lines notStartedLines(const std::u16string& backup, const Lines& why) {
    // An empty list must be caught first, as `back()` and `end() - 1` need at least one element.
    if (why.empty()) return {u"Zálohu nelze obnovit:", backup, kNotRestored, kTryAgainThenAsk};
    // The last line of `why` is treated as a system's reason and the ones before it as
    // description. From {A, "B (kód 5). C"} come the heading, the backup, A, "B (kód 5).", the
    // line that nothing was restored, and C as the step.
    return refusal(Lines{u"Zálohu nelze obnovit:", backup} + Lines(why.begin(), why.end() - 1),
                   why.back());
}

Lines notRestoredLines(const Lines& why) {
    // Works like notStartedLines but names no backup, so the lines in `why` must themselves say
    // what the notice is about. An empty `why` leaves just the outcome and the general step.
    if (why.empty()) return {kNotRestored, kTryAgainThenAsk};
    return refusal(Lines(why.begin(), why.end() - 1), why.back());
}

Lines settingsUnreadableLines(const std::u16string& file, const std::u16string& why) {
    // Only the cause is taken from the reason. A step that came with it is dropped, because this
    // notice ends with its own: the administrator is to repair the settings file.
    return {u"Soubor nastavení nelze přečíst:", file, split(why).cause, kNotRestored,
            u"Požádejte správce počítače, aby soubor nastavení opravil."};
}

Lines unexpectedErrorLines(const std::u16string& detail, bool outOfMemory) {
    // No database and no stage of the restore is known here, so the text gives the general rule
    // that a database is replaced only by a successful restore, instead of naming one as
    // unchanged.
    Lines lines{outOfMemory ? u"Počítači došla paměť." : u"V programu nastala neočekávaná chyba.",
                u"Obnova byla ukončena. Databáze se nahrazuje, jen když se obnova podaří.",
                u"Zavřete ostatní programy a zkuste obnovu znovu."};
    if (!detail.empty()) {
        // The library's own words, English: for whoever helps, never the operator's step.
        lines.push_back(u"Pro správce, pokud se chyba opakuje (popis chyby v angličtině):");
        lines.push_back(detail);
    }
    return lines;
}

Lines toolNotStartedLines(const std::u16string& program) {
    // Tells just what happened, with no outcome and no step. Lines of this kind suit `ownWords` in
    // restoreFailedLines and verifyFailedLines, which add the step themselves.
    return {u"Nástroj Firebirdu nelze spustit:", program};
}

Lines jobFailedLines(const std::u16string& detail, bool outOfMemory) {
    // Running out of memory is reported without `detail`, even when there is one. For other errors
    // the detail gets its own line, and the sentence ends in a colon or a full stop accordingly.
    if (outOfMemory) return {u"Počítači došla paměť."};
    if (detail.empty()) return {u"V programu nastala neočekávaná chyba."};
    return {u"V programu nastala neočekávaná chyba:", detail};
}

std::u16string passwordFileExpiredLine(long long seconds) {
    // The noun has one fixed form, which fits any number of seconds except 1.
    return u"Program gbak si do " + number(seconds) +
           u" sekund nepřečetl přihlašovací údaje pro server, a proto byl dočasný soubor s nimi "
           u"odstraněn.";
}

Lines interruptedPreviousRecoveredLines(const std::u16string& database,
                                        const std::u16string& recoveredAt) {
    return {u"Předchozí obnova této databáze byla přerušena až po přepsání databáze:", database,
            u"Databáze ve stavu před přerušenou obnovou je uložena v samostatném souboru:",
            recoveredAt,
            u"Žádná další obnova ji nepřepíše. Zkontrolujte ji; až ji nebudete potřebovat, můžete "
            u"ji smazat."};
}

Lines othersInterruptedRunLines(const std::u16string& folder, const std::u16string& owner) {
    // The third line is one sentence with two beginnings. With the owner known it says whose
    // folder it is and goes on with "a může"; with an empty owner it starts at "Může". The rest
    // must follow on from both.
    return {u"Ve složce databáze zůstala pracovní složka přerušené obnovy jiného uživatele:", folder,
            (owner.empty() ? u"Může" : u"Patří uživateli " + owner + u" a může") +
                std::u16string(u" v ní být databáze ve stavu před přerušenou obnovou."),
            u"Požádejte tohoto uživatele nebo správce počítače, aby ji zkontroloval."};
}

Lines interruptedSafetyCopyKeptLines(const std::u16string& database,
                                     const std::u16string& previousAt, const std::u16string& why) {
    // `why` goes in whole, unlike in the refusals. A step it brings thus stays beside its cause,
    // and the notice still ends with the instruction not to delete the file, which may be the last
    // copy of the old database.
    return {u"Předchozí obnova této databáze byla přerušena až po přepsání databáze:", database,
            u"Databázi ve stavu před přerušenou obnovou se nepodařilo uložit jako bezpečnostní "
            u"kopii.",
            why, u"Zůstala v souboru:", previousAt,
            u"Tento soubor nemažte, dokud ho nezkontroluje správce počítače."};
}

namespace {

// What gbak's words say went wrong, in the operator's words, what to do next, and what only
// whoever helps can do.
struct CauseAndStep {
    std::u16string cause;  // empty: the words tell nothing known
    std::u16string step;
    Lines forAdministrator;
};

// Chooses the operator's text for a failure recognised in gbak's output. `settingsFile` affects
// just the hints for the administrator, and `gbakSaidSomething` just the step for an unknown
// failure. The switch names each value and has no default, so a compiler that checks switches can
// point out a new GbakFailure left without a text.
CauseAndStep causeAndStep(GbakFailure failure, bool gbakSaidSomething,
                          const std::u16string& settingsFile) {
    // "Pro správce: …" with the settings file it speaks of, where there is one.
    const auto inSettings = [&settingsFile](const std::u16string& sentence) {
        return forAdministratorInSettings(sentence, settingsFile);
    };
    // Shared by a backup that gbak does not recognise and one that ends too soon: for both the
    // remedy is another copy of the file.
    const std::u16string copyAgain =
        u"Zkopírujte soubor zálohy znovu z místa, kde vznikl, nebo použijte starší zálohu, a "
        u"zkuste obnovu znovu.";
    switch (failure) {
        case GbakFailure::ServerUnreachable:
            return {u"Server databáze není dostupný.",
                    u"Ověřte, zda je počítač připojený k síti, a zkuste obnovu znovu. Pokud se chyba "
                    u"opakuje, požádejte správce databáze, aby server Firebirdu spustil.",
                    inSettings(u"adresa serveru je v oddílu [IB]")};
        case GbakFailure::LoginRefused:
            return {u"Server odmítl přihlášení: přihlašovací údaje pro Firebird nejsou správné.",
                    u"Požádejte správce databáze, aby přihlašovací údaje opravil, a zkuste obnovu "
                    u"znovu.",
                    inSettings(u"přihlašovací údaje jsou v oddílech [IB] a [FIREBIRD]")};
        case GbakFailure::NotABackup:
            // Only a file whose first bytes are a gbak backup's gets this far.
            return {u"Soubor zálohy je poškozený nebo v podobě, kterou program gbak na tomto "
                    u"počítači neumí přečíst.",
                    copyAgain, {}};
        case GbakFailure::BackupCut:
            return {u"Soubor zálohy je neúplný nebo poškozený.", copyAgain, {}};
        case GbakFailure::FormatTooNew:
            return {u"Zálohu vytvořil novější Firebird, než jaký je na tomto počítači. Databázi z "
                    u"ní otevře jen server s novějším Firebirdem.",
                    u"Požádejte správce databáze, aby rozhodl, kde a jak ji obnovit.", {}};
        case GbakFailure::DiskFull:
            return {u"Na disku s databází došlo místo.",
                    u"Uvolněte místo na disku s databází a zkuste obnovu znovu.", {}};
        // Unlike DiskFull, this failure does not establish the cause. The text therefore calls a
        // full disk the most frequent one, and the step adds what to do if freeing space does not
        // help.
        case GbakFailure::WriteFailed:
            return {u"Obnovenou databázi se nepodařilo zapsat na disk. Nejčastěji je to proto, že "
                    u"na disku s databází došlo místo.",
                    u"Uvolněte místo na disku s databází a zkuste obnovu znovu. Pokud se chyba "
                    u"opakuje, pošlete podrobnosti správci počítače.",
                    {}};
        case GbakFailure::TargetNotWritable:
            return {u"Do složky databáze nelze zapisovat.",
                    u"Požádejte správce počítače o oprávnění k zápisu do složky databáze a zkuste "
                    u"obnovu znovu.",
                    {}};
        // Kept apart from TargetNotWritable because the remedy differs: here a disk is to be
        // connected or a configured path corrected, there the administrator has to grant a right.
        case GbakFailure::TargetMissing:
            return {u"Složka databáze není dostupná (například je odpojený síťový disk).",
                    u"Ověřte, zda je disk s databází připojený, a zkuste obnovu znovu.",
                    inSettings(u"cesta k databázím je v oddílu [IB]")};
        case GbakFailure::CreateFailed:
            return {u"Ve složce databáze nelze vytvořit soubor.",
                    u"Požádejte správce počítače, aby složku databáze a oprávnění k zápisu do ní "
                    u"zkontroloval, a zkuste obnovu znovu.",
                    {}};
        // The two cases differ only in their cause. Both are cured by the name of the right code
        // page in the settings, so they share the step and the hint.
        case GbakFailure::OldText:
        case GbakFailure::UnknownCodePage:
            return {failure == GbakFailure::OldText
                        ? u"Text v záloze nelze převést do databáze."
                        : u"Firebird nezná kódovou stránku, ze které měl převést starý text zálohy.",
                    u"Požádejte správce databáze o pomoc.",
                    inSettings(u"je-li text zálohy v jiné kódové stránce (například WIN1252 pro "
                               u"němčinu), zapište její název do oddílu [KODOVANI]")};
        case GbakFailure::Unknown:
            break;
    }
    // An unknown failure has an empty cause, which the callers leave out. The step asks for the
    // details to be sent only when gbak wrote some words; otherwise it sends the operator to the
    // administrator without mentioning them.
    return {{},
            gbakSaidSomething
                ? u"Zkuste obnovu znovu. Pokud se chyba opakuje, pošlete podrobnosti správci "
                  u"počítače."
                : u"Zkuste obnovu znovu. Pokud se chyba opakuje, obraťte se na správce počítače.",
            {}};
}

Lines whatGbakSaid(const std::vector<std::u16string>& gbakWords, const std::u16string& logPath) {
    // Each part appears with its label or not at all, so no heading stands over nothing. With
    // neither words nor a log the result is empty and adds nothing to the notice.
    Lines lines;
    if (!gbakWords.empty()) lines = Lines{u"Hlášení programu gbak:"} + gbakWords;
    if (!logPath.empty()) lines = lines + Lines{u"Podrobnosti jsou v souboru:", logPath};
    return lines;
}

}  // namespace

Lines restoreFailedLines(const std::u16string& backup, const std::u16string& database,
                         bool databaseExisted, const Lines& ownWords,
                         const std::vector<std::u16string>& gbakWords,
                         const std::u16string& logPath, GbakFailure failure,
                         const std::u16string& settingsFile) {
    // What happened, in the operator's words, and what to do: by what gbak said.
    const CauseAndStep said = causeAndStep(failure, !gbakWords.empty(), settingsFile);
    Lines lines{u"Obnova se nepodařila"};
    if (!said.cause.empty()) lines.push_back(said.cause);
    // From here on the order is fixed: the backup, the state of the database, the program's own
    // words, gbak's words and the log, the step, and last the hint for whoever helps.
    lines = lines + Lines{u"Soubor zálohy:", backup} + unchanged(database, databaseExisted) +
            ownWords + whatGbakSaid(gbakWords, logPath);
    return lines + Lines{said.step} + said.forAdministrator;
}

Lines verifyFailedLines(const Lines& ownWords, const std::vector<std::u16string>& gbakWords,
                        const std::u16string& logPath, GbakFailure failure,
                        const std::u16string& settingsFile) {
    // Uses the same causes and steps as a failed restore, but names neither the backup nor a
    // database. verifyReportLines prints the backup ahead of `report.why`, so lines like these can
    // follow there without repeating it.
    const CauseAndStep said = causeAndStep(failure, !gbakWords.empty(), settingsFile);
    Lines lines;
    if (!said.cause.empty()) lines.push_back(said.cause);
    return lines + ownWords + whatGbakSaid(gbakWords, logPath) + Lines{said.step} +
           said.forAdministrator;
}

Lines indexesNotActivatedLines() {
    return {u"Některé indexy databáze se při obnově nepodařilo vytvořit: obnovená databáze by "
            u"zůstala nepřístupná, dokud je správce databáze neopraví.",
            u"Pošlete záznamy ověření správci databáze, aby indexy v databázi opravil dřív, než "
            u"bude obnova potřeba."};
}

Lines validationFailedLines(const std::vector<std::u16string>& gfixWords, bool timedOut) {
    const std::u16string next =
        u"Vytvořte novou zálohu a ověřte ji; pokud se chyba opakuje, pošlete záznamy ověření "
        u"správci databáze.";
    // After a timeout gfix's words are left out, because the check did not come to its end and
    // they would read as its finding. The next step is the same for both outcomes.
    if (timedOut) {
        return {u"Kontrola obnovené databáze programem gfix trvala příliš dlouho a byla ukončena.",
                next};
    }
    return Lines{u"Kontrola obnovené databáze programem gfix v ní našla chyby.",
                 u"Hlášení programu gfix:"} +
           gfixWords + Lines{next};
}

Lines validationNotRunLines(const std::u16string& gfix) {
    return {u"Nástroj Firebirdu nelze spustit:", gfix,
            u"Kontrola obnovené databáze proto neproběhla.",
            u"Požádejte správce počítače, aby instalaci Firebirdu opravil, a ověřte zálohu znovu."};
}

Lines verifyRoomLines(const std::u16string& folder, std::uint64_t needed, std::uint64_t free,
                      const std::u16string& settingsFile) {
    const auto megabytes = [](std::uint64_t bytes) {
        // Rounds up to whole megabytes by adding one byte less than a megabyte before the shift: 1
        // byte and 1048576 bytes both give 1 MB, 1048577 bytes give 2 MB. A need is thus not shown
        // smaller than it is.
        return number(static_cast<long long>((bytes + (1 << 20) - 1) >> 20)) + u" MB";
    };
    return Lines{u"Ve složce pro ověření není dost místa pro obnovenou databázi:", folder,
                 u"Ověření potřebuje asi " + megabytes(needed) + u", volných je " +
                     megabytes(free) + u".",
                 u"Uvolněte místo na tomto disku a zkuste ověření znovu."} +
           forAdministratorInSettings(
               u"jinou složku s dostatkem místa lze zapsat do oddílu [OVERENI]", settingsFile);
}

std::u16string verifyStoppedLine() { return u"Ověření bylo přerušeno."; }

namespace {

// Thousands apart by a space that does not break: "1 234 567".
std::u16string withThousands(std::uint64_t value) {
    const std::u16string digits = number(static_cast<long long>(value));
    std::u16string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the number of digits still to come is a multiple of three. For
        // 1234567 that happens at i = 1, with six left, and at i = 4, with three left. The test
        // for i > 0 keeps a number such as 123456 from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(u'\u00A0');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

// A count with its noun in the Czech form for it: 1 záznam, 2 záznamy, 5 záznamů.
std::u16string counted(std::uint64_t n, std::u16string_view one, std::u16string_view few,
                       std::u16string_view many) {
    // The form is chosen by the whole number, not by its last digit, so 22 and 101 take the same
    // form as 5, and so does 0. The space between the number and the noun does not break, which
    // keeps them on one line.
    return withThousands(n) + u"\u00A0" +
           std::u16string(n == 1 ? one : (n >= 2 && n <= 4) ? few : many);
}

std::u16string megabytesText(std::uint64_t bytes) {
    // Handled apart because the rounding below would show a small size as 0 MB or as a full 1 MB.
    if (bytes < (1 << 20)) return u"méně než 1 MB";
    // Rounds to the nearest megabyte by adding half of one: 1572864 bytes, exactly 1.5 MB, give 2
    // MB, and one byte less gives 1 MB. The figure for the room needed in verifyRoomLines is
    // rounded up instead.
    return withThousands((bytes + (1 << 19)) >> 20) + u" MB";
}

}  // namespace

Lines verifyReportLines(const VerifyReport& report) {
    Lines lines{u"Soubor zálohy:", report.backup};
    // For a backup that cannot be restored whole, only its path and `why` are used. The counts,
    // the time and the size are read below, so they need to be filled in just for a whole one.
    if (!report.whole) {
        return lines + Lines{u"Zálohu nelze obnovit celou."} + report.why;
    }
    lines = lines + Lines{u"Záloha se dá obnovit celá: program gbak ji obnovil bez chyby, všechny "
                          u"indexy se vytvořily a kontrola databáze programem gfix nenašla chyby.",
                          u"Obnoveno: " + counted(report.tables, u"tabulka", u"tabulky", u"tabulek") +
                              u", " + counted(report.records, u"záznam", u"záznamy", u"záznamů") +
                              u".",
                          u"Obnova trvala " + durationText(report.restoreMs) +
                              u"; asi tak dlouho bude trvat i skutečná obnova na tomto počítači.",
                          u"Obnovená databáze zabírá " + megabytesText(report.databaseBytes) +
                              u"; tolik místa obnova potřebuje."};
    // An empty code page means that no text was converted. Otherwise the notice tells which one
    // was used, so that a wrong choice can be noticed.
    if (!report.convertedFrom.empty()) {
        lines.push_back(u"Starý text zálohy byl převeden z kódové stránky " + report.convertedFrom +
                        u".");
    }
    return lines;
}

std::u16string verifyLine(const VerifyReport& report) {
    // Both forms put the path last, after ": ", and verifyNoticeLines cuts at the first ": " it
    // finds. The text in front of the path, with the duration, the count and the code page, must
    // therefore not contain that pair. In the path itself it does no harm.
    if (!report.whole) {
        return u"Nelze obnovit: " + report.backup;
    }
    std::u16string details = durationText(report.restoreMs) + u", " +
                             counted(report.records, u"záznam", u"záznamy", u"záznamů");
    if (!report.convertedFrom.empty()) {
        details += u", starý text převeden z " + report.convertedFrom;
    }
    return u"V pořádku (" + details + u"): " + report.backup;
}

std::u16string verifySummaryLine(const std::vector<VerifyReport>& reports, bool stopped) {
    size_t whole = 0;
    for (const VerifyReport& report : reports) whole += report.whole ? 1 : 0;
    // The counts cover the reports made, not the backups that were to be verified. Five reports
    // with four whole ones read as 5 verified, 4 whole and 1 that cannot be restored; those not
    // reached after a stop are mentioned only by the sentence added below.
    std::u16string line = u"Ověřeno záloh: " + number(static_cast<long long>(reports.size())) +
                          u", celých: " + number(static_cast<long long>(whole)) +
                          u", nelze obnovit: " +
                          number(static_cast<long long>(reports.size() - whole)) + u".";
    if (stopped) line += u" Ověření bylo přerušeno, další zálohy nebyly ověřeny.";
    return line;
}

Lines verifyNoticeLines(const std::vector<VerifyReport>& reports, bool stopped) {
    // One backup gets its full report, with the reasons and the figures. Several get two lines
    // each and a summary, and the step below sends the operator back to single verifications for
    // the reasons.
    if (reports.size() == 1) return verifyReportLines(reports.front());
    Lines lines;
    for (const VerifyReport& report : reports) {
        const std::u16string line = verifyLine(report);
        // "V pořádku (…): path" splits into the sentence and the path on its own line.
        const size_t colon = line.find(u": ");
        // The colon stays with the sentence and the space after it is dropped. In "Nelze obnovit:
        // /z/A.gbk" the colon is at 13, so the first 14 characters are the sentence and the path
        // starts at 15. The search finds a match because verifyLine writes ": " in both of its
        // forms.
        lines.push_back(line.substr(0, colon + 1));
        lines.push_back(line.substr(colon + 2));
    }
    lines.push_back(verifySummaryLine(reports, stopped));
    bool allWhole = true;
    for (const VerifyReport& report : reports) allWhole = allWhole && report.whole;
    // One step: what cannot be restored matters more than what was not verified yet.
    if (!allWhole) {
        lines.push_back(u"Vyberte každou zálohu, kterou nelze obnovit, samostatně a ověřte ji "
                        u"znovu: hlášení pak řekne proč a co dělat.");
    } else if (stopped) {
        lines.push_back(u"Ověření můžete kdykoli spustit znovu.");
    }
    return lines;
}

std::u16string verifyCaption(const std::vector<VerifyReport>& reports, bool stopped) {
    // Starting from `!stopped` means that an interrupted verification does not get the good
    // caption, even when all the backups it reached were whole. isGoodNews recognises the good
    // caption by its text.
    bool whole = !stopped;
    for (const VerifyReport& report : reports) whole = whole && report.whole;
    return whole ? u"Záloha ověřena" : u"Ověření zálohy";
}

Lines replaceFailedLines(const std::u16string& backup, const std::u16string& database,
                         const std::u16string& why, const std::u16string& restoredAt) {
    // The reason is split so that its step can close the notice, after the place of the restored
    // data. Where it brings none, the administrator is asked to remove the cause first, since the
    // restore itself had already produced a database.
    const Reason reason = split(why);
    return Lines{u"Obnova se nepodařila", u"Soubor zálohy:", backup,
                 u"Obnovenou databázi nelze uložit na místo stávající:", database, reason.cause,
                 u"Stávající databáze zůstala beze změny."} +
           keptAside(restoredAt) +
           Lines{reason.step.empty()
                     ? u"Požádejte správce počítače, aby příčinu odstranil, a zkuste obnovu znovu."
                     : reason.step};
}

Lines safetyCopyFailedLines(const std::u16string& safetyCopy, const std::u16string& database,
                            const std::u16string& why, const std::u16string& restoredAt,
                            const std::u16string& safetyCopyOff) {
    const Reason reason = split(why);
    Lines lines = Lines{u"Obnova se nepodařila",
                        u"Bezpečnostní kopii stávající databáze nelze vytvořit:", safetyCopy,
                        reason.cause} +
                  unchanged(database, true) + keptAside(restoredAt);
    // `safetyCopyOff` is the wording of how to do without the copy. When it is empty that choice
    // is not offered, and the notice goes straight on to the step.
    if (!safetyCopyOff.empty()) {
        // Offered with what it costs, before the step.
        lines.push_back(u"Obnovit lze i bez bezpečnostní kopie (" + safetyCopyOff +
                        u"), stávající databáze se pak ale nikde nezachová.");
    }
    lines.push_back(reason.step.empty() ? kTryAgainThenAsk : reason.step);
    return lines;
}

Lines safetyCopyNotStoredLines(const std::u16string& safetyCopy, const std::u16string& why,
                               const std::u16string& previousAt) {
    // The restore itself succeeded, so there is no step to try again. `why` is put in whole, and
    // the notice ends with the file that now holds the previous database and must not be deleted.
    return {u"Obnova se podařila, ale předchozí databázi se nepodařilo uložit jako bezpečnostní "
            u"kopii:",
            safetyCopy, why, u"Předchozí databáze je uložena v souboru:", previousAt,
            u"Tento soubor nemažte, dokud ho nezkontroluje správce počítače."};
}

Lines previousLines(const PreviousDatabase& previous) {
    Lines lines;
    // Without a previous database there is nothing to report, and the other fields are not looked
    // at.
    if (!previous.existed) return lines;
    // This must be tested before `at`. When the earlier safety copy was kept, an empty `at` does
    // not mean that the data were lost, yet the next branch would say so.
    if (!previous.safetyCopyKept.empty()) {
        lines = Lines{u"Předchozí databáze obsahovala jen data z této zálohy. Bezpečnostní kopie "
                      u"zůstala beze změny:",
                      previous.safetyCopyKept};
    } else if (previous.at.empty()) {
        lines = Lines{u"Předchozí databáze se nezachovala, bezpečnostní kopie nebyla vytvořena."};
    } else {
        lines = Lines{u"Předchozí databáze je uložena v souboru:", previous.at};
    }
    // Independent of the choice above: an earlier copy that was put aside is added to whichever of
    // the three sentences was used.
    if (!previous.earlierAside.empty()) {
        lines = lines + Lines{u"Dřívější bezpečnostní kopie je zachována v samostatném souboru:",
                              previous.earlierAside};
    }
    return lines;
}

Lines onlineWithoutIndexesLines(const std::u16string& database, const PreviousDatabase& previous,
                                const std::u16string& logPath) {
    // The database can be used here, unlike in leftOfflineLines, so the notice explains what
    // missing indexes mean for the data, and its step asks for the repair before anything is
    // written.
    return Lines{u"Databáze je obnovená:", database,
                 u"Některé její indexy se ale nepodařilo vytvořit. Bez nich databáze nehlídá, aby se "
                 u"neopakovaly hodnoty, které mají být jedinečné (například čísla dokladů), a "
                 u"některá práce s ní je pomalejší."} +
           previousLines(previous) +
           Lines{u"Podrobnosti jsou v souboru:", logPath,
                 u"Než budete do databáze zapisovat, pošlete tento soubor správci databáze a "
                 u"požádejte ho o opravu indexů."};
}

Lines leftOfflineLines(const std::u16string& database, const PreviousDatabase& previous,
                       const std::u16string& gfixUser, const std::u16string& logPath,
                       bool gfixTimedOut) {
    Lines lines{u"Databáze je obnovená, ale nelze s ní pracovat:", database,
                u"Některé její indexy se nepodařilo vytvořit a databázi se pak nepodařilo "
                u"zpřístupnit."};
    // The timeout only explains why the database stayed inaccessible. The state, the step and the
    // command for the administrator are the same with it or without it.
    if (gfixTimedOut) {
        lines.push_back(u"Program gfix, který ji měl zpřístupnit, dlouho neodpovídal a byl "
                        u"ukončen.");
    }
    return lines + previousLines(previous) +
           Lines{u"Podrobnosti jsou v souboru:", logPath,
                 u"Pošlete tento soubor správci databáze a požádejte ho, aby databázi zpřístupnil.",
                 u"Pro správce: databázi zpřístupní příkaz gfix -online pod účtem " + gfixUser +
                     u"; chybějící indexy je pak třeba opravit."};
}

Lines restoredNotesLines(const RestoredNotes& notes) {
    Lines lines;
    // An empty list has to be skipped, since the wording below knows only one or more and would
    // print the plural heading with no path under it.
    if (!notes.kept.empty()) {
        lines = lines + Lines{notes.kept.size() == 1
                                  ? u"Databáze byla obnovena ze stejné zálohy jako minule a od té "
                                    u"doby ji nikdo neotevřel: obsahovala jen data této zálohy."
                                  : u"Tyto databáze byly obnoveny ze stejných záloh jako minule a od "
                                    u"té doby je nikdo neotevřel: obsahovaly jen data těchto záloh.",
                              notes.kept.size() == 1
                                  ? u"Bezpečnostní kopie proto zůstala beze změny:"
                                  : u"Jejich bezpečnostní kopie proto zůstaly beze změny:"} +
                notes.kept;
    }
    // Each of these databases gets a block of its own, because two files belong to it and each
    // needs its label. The kept ones above need a single path each and can share one heading.
    for (const RestoredNotes::Aside& aside : notes.aside) {
        lines = lines + Lines{u"Databáze byla obnovena ze stejné zálohy jako minule, ale od té doby "
                              u"ji někdo otevřel nebo to nelze ověřit.",
                              u"Bezpečnostní kopie je databáze před touto obnovou:", aside.safetyCopy,
                              u"Dřívější bezpečnostní kopie je zachována v samostatném souboru:",
                              aside.earlier,
                              u"Až ji nebudete potřebovat, můžete tento soubor smazat."};
    }
    for (const RestoredNotes::Converted& converted : notes.converted) {
        lines = lines + Lines{u"Záloha obsahovala text uložený starší verzí Firebirdu v kódové "
                              u"stránce, kterou program gbak sám neobnoví:",
                              converted.backup,
                              u"Text byl při obnově převeden z kódové stránky " +
                                  converted.codePage + u".",
                              u"Zkontrolujte, zda se v databázi správně zobrazují písmena s "
                              u"diakritikou."};
    }
    return lines;
}

Lines successLines(const RestoredNotes& notes) {
    // With empty notes restoredNotesLines gives nothing, and the notice is the single sentence
    // that the restore succeeded.
    return Lines{u"Obnova se podařila"} + restoredNotesLines(notes);
}

Lines oldTextLines(const std::u16string& codePage, bool tried, bool nameUnusable) {
    // Tested before `tried`: with an unusable name there was nothing to convert from, and the
    // operator should learn that the setting is at fault instead of getting no line at all.
    if (nameUnusable) {
        return {u"Záloha obsahuje text uložený ve staré kódové stránce. Kódová stránka, ze které "
                u"ho program má převést, není v souboru nastavení (oddíl [KODOVANI]) zapsána "
                u"platným názvem („" +
                codePage + u"“)."};
    }
    // No conversion was tried, so there is nothing to add, and the empty result leaves the
    // surrounding notice as it is.
    if (!tried) return {};
    return {u"Záloha obsahuje text uložený ve staré kódové stránce. Obnova s převodem textu z "
            u"kódové stránky " +
            codePage + u" se také nepodařila."};
}

std::u16string oldTextLogNote(const std::u16string& codePage, const std::u16string& switches) {
    // A single string for the log rather than a notice. It records the code page and the exact
    // switches, so that the second run of gbak in the log can be understood.
    return u"obnova: záloha obsahuje text ve staré kódové stránce, obnovuji ji znovu s převodem "
           u"z kódové stránky " +
           codePage + u" (" + switches + u").";
}

Lines verdictLines(Verdict verdict, const std::u16string& why) {
    // Words the cases in which gbak's exit, its words and the restored file do not fit together.
    // `why` is used only for an unreadable file. The two good verdicts and a plain failure of gbak
    // give no lines, since they hold no such contradiction to explain.
    switch (verdict) {
        case Verdict::WordsSayFailed:
            return {u"Program gbak skončil, jako by se obnova podařila, ale ve svém hlášení uvádí "
                    u"chybu."};
        case Verdict::WordsUnsaid:
            return {u"Program gbak skončil, jako by se obnova podařila, ale neohlásil, že ji "
                    u"dokončil."};
        case Verdict::NoDatabase:
            return {u"Program gbak skončil, jako by se obnova podařila, ale obnovený soubor není "
                    u"databáze Firebirdu."};
        case Verdict::Unreadable:
            return {u"Obnovený soubor nelze přečíst, a proto nelze ověřit, že je to databáze.", why};
        case Verdict::Disagree:
            return {u"Program gbak a obnovený soubor si odporují v tom, zda je databáze přístupná."};
        case Verdict::Good:
        case Verdict::GoodOffline:
        case Verdict::GbakFailed:
            break;
    }
    return {};
}

std::u16string serviceFallbackNote(const std::u16string& serviceManager) {
    return u"obnova: správce služeb " + serviceManager +
           u" není dostupný, obnovuji přes síťové spojení se serverem (pomaleji).";
}


Lines stoppedLines(const std::vector<StoppedAt>& stops, const std::vector<std::u16string>& restored,
                   const std::vector<std::u16string>& notRestored, bool folderMode) {
    // Reports first what became of each database, then, for a folder, which backups were restored
    // and which were not, then the operator's step. In folder mode several databases may have been
    // reached, so `stops` is walked in full and its order is kept.
    Lines lines{u"Obnova byla přerušena."};
    // What only whoever helps can do goes after the operator's step.
    Lines forAdministrator;
    for (const StoppedAt& stop : stops) {
        // A stop without a database has no path to report, so it adds no line.
        if (stop.database.empty()) continue;
        switch (stop.at) {
            case StoppedAt::Unchanged:
                lines = lines + Lines{u"Databáze zůstala beze změny:", stop.database};
                break;
            case StoppedAt::NotMade:
                lines = lines + Lines{u"Databáze nevznikla:", stop.database};
                break;
            case StoppedAt::Replaced:
            case StoppedAt::Made:
                // A database that was made had no predecessor, so only a replaced one gets the
                // lines about the previous one. The three values are handed over by position, so
                // their order must match that of PreviousDatabase.
                lines = lines + (stop.at == StoppedAt::Made
                                     ? Lines{u"Databáze už byla obnovena:", stop.database}
                                     : Lines{u"Databáze už byla nahrazena obnovenou:", stop.database} +
                                           previousLines({stop.previous, stop.safetyCopyKept,
                                                          stop.earlierAside}));
                // Applies to made and replaced databases alike. The operator's sentence is added
                // at once, directly under the database it speaks of, while the command waits in
                // `forAdministrator` and repeats the path, because by then other lines stand
                // between.
                if (stop.offline) {
                    lines.push_back(u"Databáze ale zůstala nepřístupná. Dokud ji správce databáze "
                                    u"nezpřístupní, nelze s ní pracovat.");
                    forAdministrator = forAdministrator +
                                       Lines{u"Pro správce: databázi zpřístupní příkaz gfix "
                                             u"-online pod účtem " +
                                                 stop.gfixUser + u":",
                                             stop.database};
                }
                break;
        }
    }
    // With a single backup the state of its database has told everything, so the two lists are not
    // used.
    if (!folderMode) {
        return lines + Lines{u"Obnovu můžete kdykoli spustit znovu."} + forAdministrator;
    }
    if (!restored.empty()) lines = lines + Lines{u"Obnovené zálohy:"} + restored;
    if (!notRestored.empty()) lines = lines + Lines{u"Neobnovené zálohy:"} + notRestored;
    // When nothing was restored, running the whole folder again repeats no work, and the plain
    // step is enough. Otherwise the operator is told below that the finished backups would be
    // restored again as well, and how to avoid it.
    if (restored.empty()) {
        return lines + Lines{u"Obnovu můžete kdykoli spustit znovu."} + forAdministrator;
    }
    return lines +
           Lines{u"Spustíte-li obnovu celé složky znovu, obnoví se znovu i obnovené zálohy. "
                 u"Bezpečnostní kopie z doby před touto obnovou se přitom zachovají.",
                 u"Chcete-li obnovit jen neobnovené zálohy, obnovte každou samostatně."} +
           forAdministrator;
}


}  // namespace restore
