/*
 * Composes the Czech notices on how a restore ended: failures that leave the old database in
 * place, successes with or without reservations, and single lines for the log. They are built from
 * shared pieces: unchanged and keptAside tell what became of the data, split parts a reason into
 * cause and step, and previousLines, which ends with keptSummaryLines, describes the database that
 * was replaced. The lines are shown in the order they are joined, so facts are added before the
 * step the operator is to take.
 */
#include "restore/texts/OutcomeTexts.h"

#include "restore/texts/DamageTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/UndoTexts.h"
#include "restore/texts/TextParts.h"
#include "restore/verdict/RestoreVerdict.h"

namespace restore {

using namespace text_parts;

// lockedFileLines gives a complete notice, and the passage on the kept data is inserted after its
// first line: A, B, C become A, the passage, B, C. The list must not be empty, since front() and
// begin() + 1 are undefined on an empty vector.
Lines openedMeanwhileLines(const std::u16string& database, const std::u16string& restoredAt) {
    // Where the restored data are, before the steps that end the notice.
    const Lines locked = lockedFileLines(database);
    return Lines{locked.front()} + keptAside(restoredAt) + Lines(locked.begin() + 1, locked.end());
}

// A reason may bring a step of its own; kTryAgainThenAsk stands in when it has none, so the notice
// does not end in an empty line. `unchanged` gets true because this notice is about a database
// that is already there.
Lines databaseNotCheckedBeforeReplaceLines(const std::u16string& database,
                                           const std::u16string& why,
                                           const std::u16string& restoredAt) {
    const ReasonParts reason = split(why);
    return Lines{u"Databázi nelze otevřít, a proto nelze ověřit, že ji nikdo nepoužívá:", database,
                 reason.cause} +
           unchanged(database, true) + keptAside(restoredAt) +
           Lines{reason.step.empty() ? kTryAgainThenAsk : reason.step};
}

// With the lock file gone, another restore may be at work on the same database. The notice
// therefore reports no replacement: it says that the database is unchanged and where the restored
// data lie, and advises another try.
Lines lockLostLines(const std::u16string& database, const std::u16string& lockFile,
                    const std::u16string& restoredAt) {
    return Lines{u"Během obnovy někdo odstranil soubor, který brání dvěma obnovám téže databáze "
                 u"najednou:",
                 lockFile, u"Databázi mohl mezitím začít obnovovat někdo jiný."} +
           unchanged(database, true) + keptAside(restoredAt) + Lines{kTryAgain};
}

// causeAndStep picks the cause, the step and the administrator's lines from the kind of failure,
// whether gbak left words, and the settings file. `ownWords` go before gbak's words, and the
// administrator's part closes the notice after the operator's step.
Lines restoreFailedLines(const std::u16string& backup, const std::u16string& database,
                         bool databaseExisted, const Lines& ownWords,
                         const std::vector<std::u16string>& gbakWords,
                         const std::u16string& logPath, GbakFailure failure,
                         const std::u16string& settingsFile) {
    // What happened, in the operator's words, and what to do: by what gbak said.
    const CauseAndStep said = causeAndStep(failure, !gbakWords.empty(), settingsFile);
    Lines lines{u"Obnova se nepodařila"};
    // An empty cause adds no line; the heading is then followed directly by the backup.
    if (!said.cause.empty()) lines.push_back(said.cause);
    lines = lines + Lines{u"Soubor zálohy:", backup} + unchanged(database, databaseExisted) +
            ownWords + whatGbakSaid(gbakWords, logPath);
    return lines + Lines{said.step} + said.forAdministrator;
}

// Says in a plain sentence that the existing database is unchanged instead of calling `unchanged`,
// as its path already stands two lines above. The fixed step is used when the reason has none.
Lines replaceFailedLines(const std::u16string& backup, const std::u16string& database,
                         const std::u16string& why, const std::u16string& restoredAt) {
    const ReasonParts reason = split(why);
    return Lines{u"Obnova se nepodařila", u"Soubor zálohy:", backup,
                 u"Obnovenou databázi nelze uložit na místo stávající:", database, reason.cause,
                 u"Stávající databáze zůstala beze změny."} +
           keptAside(restoredAt) +
           Lines{reason.step.empty()
                     ? u"Požádejte správce počítače, aby příčinu odstranil, a zkuste obnovu znovu."
                     : reason.step};
}

// The restore stops here because the old database could not be copied, so the restored data are
// reported as kept aside. `safetyCopyOff` is the way to restore without a copy, quoted in the
// offer; when it is empty the offer is left out.
Lines safetyCopyFailedLines(const std::u16string& safetyCopy, const std::u16string& database,
                            const std::u16string& why, const std::u16string& restoredAt,
                            const std::u16string& safetyCopyOff) {
    const ReasonParts reason = split(why);
    Lines lines = Lines{u"Obnova se nepodařila",
                        u"Bezpečnostní kopii stávající databáze nelze vytvořit:", safetyCopy,
                        reason.cause} +
                  unchanged(database, true) + keptAside(restoredAt);
    if (!safetyCopyOff.empty()) {
        // Offered with what it costs, before the step.
        lines.push_back(u"Obnovit lze i bez bezpečnostní kopie (" + safetyCopyOff +
                        u"), stávající databáze se pak ale nikde nezachová.");
    }
    lines.push_back(reason.step.empty() ? kTryAgainThenAsk : reason.step);
    return lines;
}

// The replacement has already taken place, so `previousAt` is where the old database now lies, and
// the notice asks that it not be deleted. The step in `why` is not used, because the last line is
// fixed.
Lines safetyCopyNotStoredLines(const std::u16string& safetyCopy, const std::u16string& why,
                               const std::u16string& previousAt) {
    return {u"Obnova se podařila, ale předchozí databázi se nepodařilo uložit jako bezpečnostní "
            u"kopii:",
            safetyCopy, split(why).cause, u"Předchozí databáze je uložena v souboru:", previousAt,
            u"Tento soubor nemažte, dokud ho nezkontroluje správce počítače."};
}

// No database before gives no lines, an empty `at` says that it was not preserved, and otherwise
// its file is named. In the latter two cases the summary of kept databases follows, if there are
// at least two.
Lines previousLines(const PreviousDatabase& previous) {
    Lines lines;
    if (!previous.existed) return lines;
    if (previous.at.empty()) {
        lines = Lines{u"Předchozí databáze se nezachovala, bezpečnostní kopie nebyla vytvořena."};
    } else {
        lines = Lines{u"Předchozí databáze je uložena v souboru:", previous.at};
    }
    // The list of every kept database names the earlier one too.
    if (!previous.earlierAside.empty() && previous.kept.size() < 2) {
        // The limit of 2 mirrors keptSummaryLines, which says nothing below two entries. If one is
        // changed without the other, the earlier copy is named twice or not at all.
        lines = lines + Lines{u"Dřívější bezpečnostní kopie je uložena pod vlastním jménem:",
                              previous.earlierAside};
    }
    return lines + keptSummaryLines(previous.kept, previous.keptBytes);
}

// The text says that what stands above still holds, so these lines must be added after those that
// tell the result.
Lines journalNotWrittenLines(const std::u16string& journal, const std::u16string& why) {
    return {u"Záznam do historie databáze se nepodařilo zapsat (co se stalo výše, platí):", journal,
            split(why).cause};
}

// Relies on `kept` coming newest first, as nothing is sorted here. With 13 entries ten are named,
// the other 3 are counted and the administrator's hint follows; with exactly 10 neither is added.
// `bytes` is printed beside the full count, so it should cover the unnamed ones too.
Lines keptSummaryLines(const std::vector<std::u16string>& kept, std::uint64_t bytes) {
    if (kept.size() < 2) return {};
    // The newest ten by name; the rest counted, and the administrator's setting that lets them go.
    constexpr std::size_t kNamed = 10;
    Lines lines{u"Uchované předchozí databáze ve složce databáze (" +
                withThousands(kept.size()) + u", celkem " + sizeText(bytes) +
                u", nejnovější první):"};
    for (size_t i = 0; i < kept.size() && i < kNamed; ++i) lines.push_back(kept[i]);
    if (kept.size() > kNamed) {
        lines.push_back(u"a " + counted(kept.size() - kNamed, u"starší", u"starší", u"starších") + u".");
        lines.push_back(u"Pro správce: kolik jich program uchová, určí oddíl [UCHOVAT] souboru "
                        u"nastavení.");
    }
    return lines;
}

// The database is in use again, so the warning is about writing to it before the indexes are
// repaired. The log is what the operator is told to send, so `logPath` must be set.
Lines onlineWithoutIndexesLines(const std::u16string& database, const PreviousDatabase& previous,
                                const std::u16string& logPath) {
    return Lines{u"Databáze je obnovená:", database,
                 u"Některé její indexy se ale nepodařilo vytvořit. Bez nich databáze nehlídá, aby se "
                 u"neopakovaly hodnoty, které mají být jedinečné (například čísla dokladů), a "
                 u"některá práce s ní je pomalejší."} +
           previousLines(previous) +
           Lines{u"Podrobnosti jsou v souboru:", logPath,
                 u"Než budete do databáze zapisovat, pošlete tento soubor správci databáze a "
                 u"požádejte ho o opravu indexů."};
}

// Unlike in onlineWithoutIndexesLines the database cannot be used at all, so the administrator is
// given two tasks in order: bring it online with gfix, then repair the indexes.
Lines leftOfflineLines(const std::u16string& database, const PreviousDatabase& previous,
                       const std::u16string& gfixUser, const std::u16string& logPath,
                       bool gfixTimedOut) {
    Lines lines{u"Databáze je obnovená, ale nelze s ní pracovat:", database,
                u"Některé její indexy se nepodařilo vytvořit a databázi se pak nepodařilo "
                u"zpřístupnit."};
    // Tells a gfix that was ended after a long wait from one that failed by itself.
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

// The notes go last because restoredNotesLines may end with something for the operator to check.
Lines successLines(const std::u16string& database, const PreviousDatabase& previous,
                   const RestoredNotes& notes) {
    return Lines{u"Obnova se podařila", u"Databáze je v souboru:", database} +
           previousLines(previous) + restoredNotesLines(notes);
}

// An unusable name is reported whatever `tried` says, since no conversion can be run with it. A
// usable name is mentioned only if the conversion was tried; otherwise the result is empty.
Lines oldTextLines(const std::u16string& codePage, bool tried, bool nameUnusable) {
    if (nameUnusable) {
        return {u"Záloha obsahuje text uložený ve staré kódové stránce. Kódová stránka, ze které "
                u"ho program má převést, není v souboru nastavení (oddíl [KODOVANI]) zapsána "
                u"platným názvem („" +
                codePage + u"“)."};
    }
    if (!tried) return {};
    return {u"Záloha obsahuje text uložený ve staré kódové stránce. Obnova s převodem textu z "
            u"kódové stránky " +
            codePage + u" se také nepodařila."};
}

// The switches are quoted so that the log shows how the second run was started.
std::u16string oldTextLogNote(const std::u16string& codePage, const std::u16string& switches) {
    return u"obnova: záloha obsahuje text ve staré kódové stránce, obnovuji ji znovu s převodem "
           u"z kódové stránky " +
           codePage + u" (" + switches + u").";
}

// `why` is read for Unreadable alone. The verdicts without a sentence are listed instead of using
// a default, so a compiler that checks switches can point out a new one; for them the result is
// empty.
Lines verdictLines(Verdict verdict, const std::u16string& why) {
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
            return {u"Obnovený soubor nelze přečíst, a proto nelze ověřit, že je to databáze.",
                    split(why).cause};
        case Verdict::Disagree:
            return {u"Program gbak a obnovený soubor si odporují v tom, zda je databáze přístupná."};
        case Verdict::Good:
        case Verdict::GoodOffline:
        case Verdict::GbakFailed:
        case Verdict::Damaged:  // its lines say what is damaged
            break;
    }
    return {};
}

std::u16string serviceFallbackNote(const std::u16string& serviceManager) {
    return u"obnova: správce služeb " + serviceManager +
           u" není dostupný, obnovuji přes síťové spojení se serverem (pomaleji).";
}

// Backups swapped during the run come first, then the kept databases let go under the limit and
// any trouble with that, then the converted texts. Empty parts add nothing, so notes with nothing
// in them give no lines.
Lines restoredNotesLines(const RestoredNotes& notes) {
    Lines lines;
    for (const std::u16string& backup : notes.replacedBackups) {
        lines = lines + backupReplacedButReadLines(backup);
    }
    if (!notes.released.empty()) lines = lines + releasedLines(notes.keepLimit, notes.released);
    lines = lines + notes.releaseTrouble;
    for (const RestoredNotes::Converted& converted : notes.converted) {
        lines = lines + Lines{u"Záloha obsahovala text uložený starší verzí Firebirdu v kódové "
                              u"stránce, kterou program gbak sám neobnoví:",
                              converted.backup,
                              u"Text byl při obnově převeden z kódové stránky " +
                                  converted.codePage + u"."};
    }
    // One step for them all, after the last.
    if (notes.converted.size() == 1) {
        // One conversion speaks of a single database, two or more of "these databases"; with none
        // there is no step at all.
        lines.push_back(u"Zkontrolujte, zda se v databázi správně zobrazují písmena s diakritikou.");
    } else if (notes.converted.size() > 1) {
        lines.push_back(u"Zkontrolujte, zda se v těchto databázích správně zobrazují písmena s "
                        u"diakritikou.");
    }
    return lines;
}

}  // namespace restore
