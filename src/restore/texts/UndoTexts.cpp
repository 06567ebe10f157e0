/*
 * Words what the operator reads when a kept database is put back or deleted, and when either is
 * refused. Each function returns its notice as Lines in reading order, with file paths on lines of
 * their own. A refused undo tells what happened, that the previous database did not come back,
 * where the files are, and what to do next. Nothing here looks at a file or checks a claim: a
 * sentence such as "Databáze zůstala beze změny" is true only if the caller picks the function
 * that fits the state on disk.
 */
#include "restore/texts/UndoTexts.h"

#include "restore/texts/RefusalTexts.h"
#include "restore/texts/TextParts.h"

namespace restore {

using namespace text_parts;

namespace {

const std::u16string kNotUndone = u"Předchozí databáze se nevrátila.";

// "uložená 2. 1. 2027 v 3:15", when the kept database was last written.
std::u16string writtenText(std::optional<std::int64_t> written) {
    // No time given and a time the clock cannot tell both end in empty text. The leading space
    // belongs to the bracket, so the callers' sentence joins cleanly either way: "v souboru
    // (naposledy změněná 2. 1. 2027 v 3:15):" or just "v souboru:".
    if (!written) return {};
    const std::u16string at = dateTimeText(*written);
    return at.empty() ? std::u16string() : u" (naposledy změněná " + at + u")";
}

Lines keptStays(const std::u16string& kept) {
    return {u"Uchovaná databáze zůstala v souboru:", kept};
}

// Where the database that stood in the place is now.
Lines replacedLines(const PreviousDatabase& previous) {
    // Three cases: nothing stood in the place, so nothing is said; a database stood there but has
    // no path, so it is reported as not preserved; or its path is named. The summary of kept
    // databases follows in the last two.
    if (!previous.existed) return {};
    Lines lines = previous.at.empty()
                      ? Lines{u"Databáze, která byla na jejím místě, se nezachovala."}
                      : Lines{u"Databáze, která byla na jejím místě, je uložena v souboru:", previous.at};
    return lines + keptSummaryLines(previous.kept, previous.keptBytes);
}

}  // namespace

Lines undoQuestionLines(const std::u16string& database, const std::u16string& kept,
                        std::optional<std::int64_t> keptWritten) {
    // The closing promise that this step can be undone too holds only while the undo keeps the
    // current database under another name before replacing it.
    return {u"Vrátit předchozí databázi?", u"Na místo databáze:", database,
            u"se vrátí databáze uchovaná v souboru" + writtenText(keptWritten) + u":", kept,
            u"Databáze, která je na jejím místě teď, se uchová pod vlastním jménem, takže i tento "
            u"krok půjde vrátit."};
}

Lines undoRefusedLines(Lines restoreWords) {
    // Only a line equal to kNotRestored as a whole is exchanged, and only the first one; the rest
    // of the refusal stays as it was. A notice that puts those words inside a longer sentence is
    // not recognised and takes the path below.
    for (std::u16string& line : restoreWords) {
        if (line == kNotRestored) {
            line = kNotUndone;
            return restoreWords;
        }
    }
    // Without such a line the outcome goes second, right after the sentence telling what happened.
    // With a single line, begin() + 1 is the end, so it is appended; the check keeps an empty
    // notice from being indexed past its end.
    if (!restoreWords.empty()) restoreWords.insert(restoreWords.begin() + 1, kNotUndone);
    return restoreWords;
}

Lines nothingKeptLines(const std::u16string& database) {
    // The text quotes the option's label and the command-line switch word for word, so it has to
    // change together with them.
    return {u"Databáze nemá žádnou uchovanou předchozí databázi:", database,
            u"Předchozí databáze se uchovává při každé obnově, je-li zapnutá volba „Před obnovou "
            u"zálohovat stávající databázi“ (bez okna, není-li zadán přepínač --no-safety-copy).",
            kNotUndone,
            u"Zkontrolujte, zda jste zadali správnou databázi."};
}

Lines keptNotADatabaseLines(const std::u16string& database, const std::u16string& kept,
                            const std::u16string& why) {
    Lines lines{u"Uchovaný soubor není databáze Firebirdu:", kept};
    // An empty reason is left out, so that no blank line appears in the notice.
    if (!why.empty()) lines.push_back(why);
    return lines + Lines{u"Databáze zůstala beze změny:", database, kNotUndone,
                         u"Pošlete toto hlášení správci počítače."};
}

Lines undoOpenedLines(const std::u16string& database, const std::u16string& kept) {
    // The restore's own notice for an open file is taken apart: its first line opens this one, the
    // undo's outcome and the kept file come next, and its remaining lines close it. This needs
    // lockedFileLines to return at least one line, for front() as well as for begin() + 1.
    const Lines locked = lockedFileLines(database);
    return Lines{locked.front(), kNotUndone} + keptStays(kept) +
           Lines(locked.begin() + 1, locked.end());
}

Lines undoNotCheckedLines(const std::u16string& database, const std::u16string& why,
                          const std::u16string& kept) {
    // For "Přístup byl odepřen (kód 13). Požádejte…" the cause ends at "(kód 13)." and the step is
    // "Požádejte…", which goes last. A reason without a code becomes the cause as a whole, and the
    // general step stands in for the missing one.
    const ReasonParts reason = split(why);
    return Lines{u"Databázi nelze otevřít, a proto nelze ověřit, že ji nikdo nepoužívá:", database,
                 reason.cause, u"Databáze zůstala beze změny.", kNotUndone} +
           keptStays(kept) + Lines{reason.step.empty() ? kTryAgainThenAsk : reason.step};
}

Lines keptOpenLines(const std::u16string& database, const std::u16string& kept) {
    // The kept file is named at the very start, so keptStays is not added here; it would only
    // repeat the path.
    return {u"Uchovanou databázi má otevřenou jiný program:", kept,
            u"Databáze zůstala beze změny:", database, kNotUndone,
            u"Zavřete program, který uchovanou databázi používá, a zkuste to znovu."};
}

Lines keptNotCheckedLines(const std::u16string& database, const std::u16string& kept,
                          const std::u16string& why) {
    const ReasonParts reason = split(why);
    return {u"Uchovanou databázi nelze otevřít, a proto nelze ověřit, že ji nikdo nepoužívá:",
            kept,
            reason.cause,
            u"Databáze zůstala beze změny:",
            database,
            kNotUndone,
            reason.step.empty() ? kTryAgainThenAsk : reason.step};
}

Lines undoKeepFailedLines(const std::u16string& database, const std::u16string& why,
                          const std::u16string& kept) {
    const ReasonParts reason = split(why);
    return Lines{u"Databázi, která je na místě, nelze uchovat:", database, reason.cause,
                 u"Databáze zůstala beze změny.", kNotUndone} +
           keptStays(kept) + Lines{reason.step.empty() ? kTryAgainThenAsk : reason.step};
}

Lines undoLockLostLines(const std::u16string& database, const std::u16string& lockFile,
                        const std::u16string& kept) {
    // No system reason is passed in: the vanished lock file is the whole cause, so the step at the
    // end is fixed.
    return Lines{u"Mezitím někdo odstranil soubor, který brání dvěma obnovám téže databáze "
                 u"najednou:",
                 lockFile, u"Databázi mohl mezitím začít obnovovat někdo jiný.",
                 u"Databáze zůstala beze změny:", database, kNotUndone} +
           keptStays(kept) + Lines{u"Zkuste to znovu."};
}

Lines undoReplaceFailedLines(const std::u16string& database, const std::u16string& why,
                             const std::u16string& kept) {
    const ReasonParts reason = split(why);
    return Lines{u"Uchovanou databázi nelze vrátit na místo databáze:", database, reason.cause,
                 u"Databáze zůstala beze změny.", kNotUndone} +
           keptStays(kept) +
           Lines{reason.step.empty()
                     ? u"Požádejte správce počítače, aby příčinu odstranil, a zkuste to znovu."
                     : reason.step};
}

Lines undoLeftOfflineLines(const std::u16string& database, const PreviousDatabase& previous,
                           const std::u16string& gfixUser, bool gfixTimedOut) {
    // The replacement itself succeeded, so kNotUndone must not appear here. Where the replaced
    // database went is told before the advice, which keeps the steps at the end.
    Lines lines{u"Předchozí databáze je vrácena, ale nelze s ní pracovat:", database,
                u"Byla uchována ve stavu, kdy nebyla přístupná, a nepodařilo se ji zpřístupnit."};
    if (gfixTimedOut) {
        lines.push_back(u"Program gfix, který ji měl zpřístupnit, dlouho neodpovídal a byl ukončen.");
    }
    return lines + replacedLines(previous) +
           Lines{u"Požádejte správce databáze, aby databázi zpřístupnil.",
                 u"Pro správce: databázi zpřístupní příkaz gfix -online pod účtem " + gfixUser + u"."};
}

Lines undoneLines(const std::u16string& database, const std::u16string& kept,
                  std::optional<std::int64_t> keptWritten, const PreviousDatabase& previous) {
    // If no database stood in the place before, replacedLines adds nothing and the notice ends
    // with the kept file's path.
    return Lines{u"Předchozí databáze je vrácena na své místo:", database,
                 u"Je to databáze, která byla uchována v souboru" + writtenText(keptWritten) + u":",
                 kept} +
           replacedLines(previous);
}

Lines forgottenLines(const std::u16string& kept, const std::vector<std::u16string>& left,
                     std::uint64_t leftBytes) {
    Lines lines{u"Uchovaná databáze je smazána:", kept};
    // A single remaining database is named by its path; from two on, the summary takes over, and
    // only there is leftBytes used.
    if (left.empty()) return lines + Lines{u"Databáze už nemá žádnou uchovanou předchozí databázi."};
    if (left.size() == 1) return lines + Lines{u"Uchovaná zůstává databáze:", left.front()};
    return lines + keptSummaryLines(left, leftBytes);
}

Lines notAKeptLines(const std::u16string& database, const std::u16string& file) {
    // The example names belong to a database called talux.gdb: the prefix alone, or the prefix
    // with a date and time at the end. They must match the names under which databases are really
    // kept.
    return {u"Zadaný soubor není žádná z uchovaných předchozích databází této databáze:", database,
            u"Zadaný soubor:", file,
            u"Nic se nesmazalo.",
            u"Uchované databáze jsou ve složce databáze a jmenují se jako ona s předponou „zal“ "
            u"(například zaltalux.gdb nebo zaltalux-20270102-031500.gdb); zadejte jednu z nich."};
}

Lines keptInUseLines(const std::u16string& kept) {
    return {u"Uchovanou databázi má otevřenou jiný program:", kept, u"Nic se nesmazalo.",
            u"Zavřete program, který ji používá, a zkuste to znovu."};
}

Lines keptNotForgottenLines(const std::u16string& kept, const std::u16string& why) {
    const ReasonParts reason = split(why);
    return {u"Uchovanou databázi nelze smazat:", kept, reason.cause, u"Nic se nesmazalo.",
            reason.step.empty() ? kTryAgainThenAsk : reason.step};
}

Lines releasedLines(std::int32_t limit, const std::vector<std::u16string>& released) {
    // The first two forms are the same because Czech uses one wording for 1 and for 2 to 4; 5
    // gives "nejnovějších předchozích databází". The limit must not be negative, as the cast would
    // turn it into a huge count.
    return Lines{u"Podle nastavení se uchovává " +
                 counted(static_cast<std::uint64_t>(limit), u"nejnovější předchozí databáze",
                         u"nejnovější předchozí databáze", u"nejnovějších předchozích databází") +
                 u"; starší byly smazány:"} +
           released;
}

Lines releaseFailedLines(const std::u16string& kept, const std::u16string& why) {
    Lines lines{u"Starší uchovanou databázi, kterou má nastavení smazat, nelze smazat:", kept};
    // Only the cause is taken from the reason; a step after its code is dropped. An empty reason
    // means that another program has the file open.
    lines.push_back(why.empty() ? u"Má ji otevřenou jiný program; zůstala uchovaná."
                                : split(why).cause + u" Zůstala uchovaná.");
    return lines;
}

Lines keepLimitUnreadableLines(const std::u16string& settingsFile) {
    // The range 1 to 999 is written out in the text, so it has to agree with what the settings
    // reader accepts. The file's path follows only if it is known.
    return Lines{u"Počet uchovaných databází v nastavení (oddíl [UCHOVAT]) není číslo od 1 do 999; "
                 u"žádná uchovaná databáze se proto nesmazala."} +
           forAdministratorInSettings(u"počet opravte v oddílu [UCHOVAT]", settingsFile);
}

Lines undoStoppedLines(const std::u16string& database, bool replaced,
                       const PreviousDatabase& previous) {
    // The rename is the dividing point. Before it the database is still the one that was there, so
    // previous is not used; after it the notice must also say where the replaced one went.
    if (!replaced) {
        return {u"Vrácení předchozí databáze bylo přerušeno.", u"Databáze zůstala beze změny:",
                database, u"Předchozí databázi můžete vrátit kdykoli znovu."};
    }
    return Lines{u"Vrácení předchozí databáze bylo přerušeno, až když byla vrácena:", database} +
           replacedLines(previous);
}

}  // namespace restore
