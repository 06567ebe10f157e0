/*
 * Builds the Czech text that tells how the verification of a backup went. The functions keep no
 * state and do no input or output: each composes lines from its arguments. The cause builders put
 * the explanation first and the step to take near the end, and furtherCause relies on that layout
 * when it joins two of them. verifyReportLines sets a verdict above such causes, held in the
 * report's why. For several backups, verifyNoticeLines takes verifyLine for each, splits it in
 * two, and closes with verifySummaryLine. The flags stopped, restored, whole and restorable are
 * tested in the same order throughout, so the long and short forms agree on a verdict.
 */
#include "restore/texts/VerifyTexts.h"

#include "restore/texts/TextParts.h"
#include "restore/progress/RestoreProgress.h"
#include "restore/records/Verifications.h"
#include "restore/texts/DamageTexts.h"
#include "restore/verdict/VerifyReport.h"

#include <ctime>

namespace restore {

using namespace text_parts;

Lines verifyFailedLines(const Lines& ownWords, const std::vector<std::u16string>& gbakWords,
                        const std::u16string& logPath, GbakFailure failure,
                        const std::u16string& settingsFile) {
    // Whether gbak said anything is passed along with the kind of failure, so the cause and step
    // can depend on both.
    const CauseAndStep said = causeAndStep(failure, !gbakWords.empty(), settingsFile);
    Lines lines;
    // Without a known cause no blank line is left: the report then opens with the caller's own
    // words.
    if (!said.cause.empty()) lines.push_back(said.cause);
    return lines + ownWords + whatGbakSaid(gbakWords, logPath) + Lines{said.step} +
           said.forAdministrator;
}

namespace {

// Also the marker by which tailStart recognises the closing lines, so a builder that names the
// record must write exactly this line, as logThen does.
constexpr std::u16string_view kLogIs = u"Záznam ověření je uložen v souboru:";

// Where the verification's record is, then the one step, which sends it on.
Lines logThen(const std::u16string& log, std::u16string step) {
    // With no record to name, the tail is the step alone; tailStart counts on these two shapes,
    // one line or three.
    if (log.empty()) return {std::move(step)};
    return {std::u16string(kLogIs), log, std::move(step)};
}

const std::u16string kNewBackupThenSend =
    u"Vytvořte novou zálohu a ověřte ji; pokud se chyba opakuje, pošlete tento záznam správci "
    u"databáze.";

// Where a report's own lines end and its closing lines (the record's place, the step) begin.
std::size_t tailStart(const Lines& lines) {
    if (lines.size() >= 3 && lines[lines.size() - 3] == kLogIs) return lines.size() - 3;
    // The empty case is apart because size() is unsigned: 0 - 1 would wrap to a huge index.
    return lines.empty() ? 0 : lines.size() - 1;
}

}  // namespace

Lines indexesNotActivatedLines(const std::u16string& log) {
    // As a restore of it says: it restores, with the warning, and the indexes wait for the
    // administrator.
    return Lines{
               u"Některé indexy databáze se při obnově nepodařilo vytvořit. Obnova ji přesto "
               u"obnoví a zpřístupní, ale bez nich databáze nehlídá, aby se neopakovaly hodnoty, "
               u"které mají být jedinečné (například čísla dokladů), a některá práce s ní je "
               u"pomalejší."} +
           logThen(log, u"Pošlete tento záznam správci databáze, aby indexy v databázi opravil "
                        u"dřív, než bude obnova potřeba.");
}

Lines validationFailedLines(const std::vector<std::u16string>& gfixWords, bool timedOut,
                            const std::u16string& log) {
    // After a timeout gfixWords is left out of the report; only the fact that the check was ended
    // is told.
    if (timedOut) {
        return Lines{u"Kontrola obnovené databáze programem gfix trvala příliš dlouho a byla "
                     u"ukončena."} +
               logThen(log, kNewBackupThenSend);
    }
    return Lines{u"Kontrola obnovené databáze programem gfix v ní našla chyby.",
                 u"Hlášení programu gfix:"} +
           gfixWords + logThen(log, kNewBackupThenSend);
}

Lines furtherCause(const Lines& first, const Lines& second) {
    // Nothing was found before, so the second cause keeps its own closing lines, its step
    // included.
    if (first.empty()) return second;
    const auto firstTail = first.begin() + static_cast<std::ptrdiff_t>(tailStart(first));
    // The second's tail is found only to be dropped. {A, kLogIs, path, S1} joined with {B, kLogIs,
    // path, S2} gives {A, B, kLogIs, path, S1}. An empty second adds nothing, as its tail starts
    // at 0.
    const auto secondTail = second.begin() + static_cast<std::ptrdiff_t>(tailStart(second));
    Lines lines(first.begin(), firstTail);
    lines.insert(lines.end(), second.begin(), secondTail);
    lines.insert(lines.end(), firstTail, first.end());
    return lines;
}

Lines validationRunawayLines(const std::u16string& firebirdLog, const std::u16string& log) {
    Lines lines{
        u"Kontrola obnovené databáze programem gfix byla ukončena dřív, než skončila sama: "
        u"stále dokola hlásila tytéž chyby, a obnovená databáze je tedy poškozená."};
    // An empty path means there is no Firebird log to name; the introducing line and the path go
    // in together or not at all.
    if (!firebirdLog.empty()) {
        lines.push_back(
            u"Firebird ty chyby zapisoval do svého protokolu, který přitom rychle rostl:");
        lines.push_back(firebirdLog);
    }
    return lines + logThen(log, kNewBackupThenSend);
}

Lines countsDisagreeLines(const std::vector<TableReport>& tables) {
    // No record is named here, so the copying step is the last line and forms the whole tail for
    // tailStart.
    return Lines{
               u"Obnovená databáze neobsahuje tolik záznamů, kolik jich program gbak podle svého "
               u"hlášení obnovil: záloha je poškozená."} +
           tableLines(tables, 12) +
           Lines{
               u"Zkopírujte soubor zálohy ještě jednou z místa, kde vznikl (nebo použijte starší "
               u"zálohu), a ověřte ji znovu."};
}

Lines countsNotReadLines(const std::u16string& isql, const std::u16string& log) {
    // An empty path stands for a tool that was not found. The advice is then to complete the
    // installation, and the record is not mentioned even when log is set.
    if (isql.empty()) {
        return {
            u"Záznamy obnovené databáze nebylo čím spočítat: nástroj Firebirdu isql nebyl "
            u"nalezen vedle programu gbak.",
            u"Požádejte správce počítače, aby instalaci Firebirdu doplnil, a ověřte zálohu znovu."};
    }
    return Lines{u"Záznamy obnovené databáze se nepodařilo spočítat nástrojem Firebirdu:", isql} +
           logThen(log, u"Zkuste ověření znovu. Pokud se chyba opakuje, pošlete tento záznam "
                        u"správci počítače.");
}

std::u16string verifiedOtherFileLine() {
    return u"Soubor zálohy byl během ověření nahrazen jiným souborem: ověření se týká toho "
           u"původního, a proto si ho program nezapamatoval.";
}

Lines validationNotRunLines(const std::u16string& gfix) {
    return {u"Nástroj Firebirdu nelze spustit:", gfix,
            u"Kontrola obnovené databáze proto neproběhla.",
            u"Požádejte správce počítače, aby instalaci Firebirdu opravil, a ověřte zálohu znovu."};
}

Lines verifyRoomLines(const std::u16string& folder, std::uint64_t needed, std::uint64_t free,
                      const std::u16string& settingsFile) {
    return Lines{u"Ve složce pro ověření není dost místa pro obnovenou databázi:", folder,
                 u"Ověření potřebuje asi " + sizeText(needed) + u", volných je " +
                     sizeText(free) + u".",
                 u"Uvolněte místo na tomto disku a zkuste ověření znovu."} +
           forAdministratorInSettings(
               u"jinou složku s dostatkem místa lze zapsat do oddílu [OVERENI]", settingsFile);
}

std::u16string verifyStoppedLine() {
    return u"Ověření bylo přerušeno: o záloze proto nelze nic říct.";
}

namespace {

Lines inactiveLines(const std::vector<std::string>& indexes) {
    // Returning early keeps zero out of the plural choice below, where it would fall under the
    // form for two to four.
    if (indexes.empty()) return {};
    std::u16string names;
    for (const std::string& index : indexes) {
        // The separator goes before each name but the first: names is still empty then.
        names += (names.empty() ? u"" : u", ") + platform::fromUtf8Lossy(index);
    }
    const std::u16string count = number(static_cast<long long>(indexes.size()));
    // Czech has three forms: 1 index, 2 to 4 indexy, 5 and more indexů, and the verb changes with
    // them. Two indexes A and B give "2 indexy byly neaktivní už v zálohované databázi (A, B)".
    const std::u16string was = indexes.size() == 1   ? u" index byl neaktivní"
                               : indexes.size() <= 4 ? u" indexy byly neaktivní"
                                                     : u" indexů bylo neaktivních";
    return {count + was + u" už v zálohované databázi (" + names + u"); obnova je tak nechá."};
}

}  // namespace

Lines verifyReportLines(const VerifyReport& report) {
    // One verdict a backup, on the first line: in order, not verified at all (refused before
    // gbak, or stopped), restorable with indexes to mend, not restorable without errors; the
    // backup it speaks of, then why.
    const Lines backup{u"Soubor zálohy:", report.backup};
    // Tested before the other flags, so a stopped run never gets a verdict. The first line of why
    // serves as the headline: {X, Y, Z} becomes X, the backup, Y, Z. When why is empty the offset
    // is 0, which keeps the iterators within the vector, and the report opens with the backup.
    if (report.stopped) {
        return Lines(report.why.begin(), report.why.begin() + (report.why.empty() ? 0 : 1)) +
               backup + Lines(report.why.begin() + (report.why.empty() ? 0 : 1), report.why.end());
    }
    if (!report.restored) return Lines{u"Záloha nebyla ověřena."} + backup + report.why;
    if (!report.whole) {
        const std::u16string verdict = report.restorable ? u"Zálohu lze obnovit, ale s chybou indexů."
                                                         : u"Zálohu nelze obnovit bez chyb.";
        // The inactive indexes come before why, so that the step closing why stays at the end of
        // the report.
        return Lines{verdict} + backup + inactiveLines(report.inactiveInBackup) + report.why;
    }
    // With indexes left inactive, saying that all were created would be untrue, so the sentence is
    // narrowed to the active ones.
    const std::u16string indexes = report.inactiveInBackup.empty()
                                       ? u"všechny indexy se vytvořily"
                                       : u"všechny aktivní indexy se vytvořily";
    Lines lines =
        Lines{u"Záloha je v pořádku, lze ji obnovit."} + backup +
        Lines{u"Program gbak ji obnovil bez chyby, " + indexes +
                  u", obnovená databáze obsahuje každý záznam, který program gbak obnovil, a "
                  u"kontrola databáze programem gfix nenašla chyby.",
              u"Obnoveno: " + counted(report.tables, u"tabulka", u"tabulky", u"tabulek") + u", " +
                  counted(report.records, u"záznam", u"záznamy", u"záznamů") + u"."} +
        inactiveLines(report.inactiveInBackup) +
        Lines{u"Zkušební obnova trvala " + durationText(report.restoreMs) +
                  u"; asi tak dlouho bude trvat i skutečná obnova na tomto počítači.",
              u"Obnovená databáze zabírá " + sizeText(report.databaseBytes) +
                  u"; tolik místa obnova potřebuje."};
    // An empty code page means there is no conversion to mention.
    if (!report.convertedFrom.empty()) {
        lines.push_back(u"Starý text zálohy byl převeden z kódové stránky " + report.convertedFrom +
                        u".");
    }
    return lines;
}

// The text before the path must not contain a colon followed by a space: verifyNoticeLines cuts
// the line at the first one.
std::u16string verifyLine(const VerifyReport& report) {
    if (report.stopped) return u"Neověřeno (přerušeno): " + report.backup;
    if (!report.restored) return u"Neověřeno: " + report.backup;
    // Must precede the plain !whole test, which would otherwise call a backup with only index
    // errors not restorable.
    if (report.restorable && !report.whole) {
        return u"Lze obnovit, ale s chybou indexů: " + report.backup;
    }
    if (!report.whole) return u"Nelze obnovit bez chyb: " + report.backup;
    std::u16string details = durationText(report.restoreMs) + u", " +
                             counted(report.records, u"záznam", u"záznamy", u"záznamů");
    if (!report.convertedFrom.empty()) {
        details += u", starý text převeden z " + report.convertedFrom;
    }
    return u"V pořádku (" + details + u"): " + report.backup;
}

std::u16string verifySummaryLine(const std::vector<VerifyReport>& reports, bool stopped) {
    // What happened to each: verified (in order, in good order, restorable with an index to mend,
    // not restorable without errors), or not verified at all.
    size_t whole = 0;
    size_t restorable = 0;
    size_t notVerified = 0;
    for (const VerifyReport& report : reports) {
        whole += report.whole ? 1 : 0;
        // Excluding whole keeps the groups apart, so a backup both restorable and whole is counted
        // once.
        restorable += report.restorable && !report.whole ? 1 : 0;
        // One count for either flag, so a stopped report that also was not restored is not
        // subtracted twice.
        notVerified += report.stopped || !report.restored ? 1 : 0;
    }
    const size_t verified = reports.size() - notVerified;
    std::u16string line = u"Ověřeno záloh: " + number(static_cast<long long>(verified)) +
                          u", v pořádku: " + number(static_cast<long long>(whole));
    if (restorable > 0) {
        line += u", s chybou indexů: " + number(static_cast<long long>(restorable));
    }
    // What remains after the other groups. Six reports with 3 whole, 1 with index errors and 1 not
    // verified give 5 verified and 5 - 3 - 1 = 1 here. The arithmetic is unsigned, so it needs
    // whole and restorable to be set only on reports that were restored and not stopped.
    line += u", nelze obnovit bez chyb: " +
            number(static_cast<long long>(verified - whole - restorable));
    if (notVerified > 0) line += u"; neověřeno: " + number(static_cast<long long>(notVerified));
    line += u".";
    // This flag is about the run, not about one report: it speaks of backups the run did not get
    // to.
    if (stopped) line += u" Ověření bylo přerušeno, další zálohy nebyly ověřeny.";
    return line;
}

Lines verifyNoticeLines(const std::vector<VerifyReport>& reports, bool stopped) {
    // A single backup gets its full report, and the stopped argument plays no part: the report's
    // own flag tells of the stop. An empty list goes on to the summary alone, with zero counts.
    if (reports.size() == 1) return verifyReportLines(reports.front());
    Lines lines;
    for (const VerifyReport& report : reports) {
        const std::u16string line = verifyLine(report);
        // "V pořádku (…): path" splits into the sentence and the path on its own line.
        const size_t colon = line.find(u": ");
        // The colon stays with the sentence and the space after it is dropped: "Neověřeno:
        // D:\a.fbk" gives "Neověřeno:" and "D:\a.fbk". The colon of a drive letter does no harm,
        // as the first match is the one verifyLine writes.
        lines.push_back(line.substr(0, colon + 1));
        lines.push_back(line.substr(colon + 2));
    }
    lines.push_back(verifySummaryLine(reports, stopped));
    bool allWhole = true;
    // Reports not verified count as not whole too, so the advice to run again appears only when
    // those listed are all in order and the run was stopped.
    for (const VerifyReport& report : reports) allWhole = allWhole && report.whole;
    // One step: what cannot be restored matters more than what was not verified yet.
    if (!allWhole) {
        lines.push_back(u"Vyberte každou zálohu, která není v pořádku, samostatně a ověřte ji "
                        u"znovu: hlášení pak řekne proč a co dělat.");
    } else if (stopped) {
        lines.push_back(u"Ověření můžete kdykoli spustit znovu.");
    }
    return lines;
}

std::u16string verifyCaption(const std::vector<VerifyReport>& reports, bool stopped) {
    // A stop alone rules out the good caption, even if the backups reached were whole.
    bool whole = !stopped;
    for (const VerifyReport& report : reports) whole = whole && report.whole;
    return whole ? u"Záloha ověřena" : u"Ověření zálohy";
}

std::u16string verifiedNote(const VerifyRecord& record) {
    const auto at = static_cast<std::time_t>(record.at);
    std::u16string date;
    // localtime returns null for a time it cannot represent; the date then stays empty and the
    // note is still given. Its result is a shared buffer, so the fields are read before anything
    // else can call it again.
    if (const std::tm* local = std::localtime(&at)) {
        // tm_mon counts from 0 and tm_year from 1900: 12, 11 and 126 give "12. 12. 2026".
        date = number(local->tm_mday) + u". " + number(local->tm_mon + 1) + u". " +
               number(local->tm_year + 1900);
    }
    if (record.restorable && !record.whole) {
        return u"Záloha ověřena " + date + u": lze ji obnovit, ale její indexy je třeba opravit.";
    }
    if (!record.whole) return u"Záloha při ověření " + date + u" neprošla: bez chyb ji obnovit nelze.";
    // Only a whole backup reaches this line, so the trial restore's duration is given for no
    // other.
    return u"Záloha ověřena " + date + u", zkušební obnova trvala " + durationText(record.restoreMs);
}

}  // namespace restore
