#pragma once

// What the notice texts share: the design's closing words, the habits of a refusal, a system's
// reason split into its cause and its step, what gbak's words tell in the operator's words, and
// numbers as an operator reads them. For the texts' own files only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "restore/texts/Notice.h"
#include "restore/verdict/GbakOutput.h"

namespace restore::text_parts {

// Design words: the closing line of every refusal.
inline const std::u16string kNotRestored = u"Obnova neproběhla";
inline const std::u16string kTryAgain = u"Zkuste obnovu znovu.";
// The step where nothing tells a better one.
inline const std::u16string kTryAgainThenAsk =
    u"Zkuste obnovu znovu. Pokud se chyba opakuje, pošlete toto hlášení správci počítače.";
inline const std::u16string kKeptAt = u"Obnovená data jsou uložena v souboru:";
// Whoever renames a backup renames the firm's folder.
inline const std::u16string kNameDecidesFolder =
    u"Název souboru zálohy určuje složku databáze: záloha Firma.gbk se obnoví do složky Firma "
    u"ve složce data.";

inline Lines unchanged(const std::u16string& database, bool existed) {
    return {existed ? u"Databáze zůstala beze změny:" : u"Databáze nebyla vytvořena:", database};
}

inline Lines operator+(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// Where restored data lie aside, and which folder may go once they are of no use: that one, named,
// never the database's folder it stands in.
inline Lines keptAside(const std::u16string& restoredAt) {
    std::u16string folder(platform::folderPart(restoredAt));
    if (folder.size() > 1) folder.pop_back();
    return {kKeptAt, restoredAt,
            u"Až obnovená data zkontrolujete nebo je nebudete potřebovat, můžete smazat tuto "
            u"složku (jen ji, ne složku databáze):",
            folder};
}

// A reason as the platform words it ("Přístup byl odepřen (kód 13). Požádejte…"): what
// happened with its code, and the step that follows the code, if any; the step goes last in a
// notice, after what became of the restore.
struct ReasonParts {
    std::u16string cause;
    std::u16string step;
};
inline ReasonParts split(const std::u16string& why) {
    const size_t code = why.rfind(u"(kód ");
    if (code == std::u16string::npos) return {why, {}};
    const size_t end = why.find(u").", code);
    if (end == std::u16string::npos) return {why, {}};
    std::u16string step = platform::trimmed(std::u16string_view(why).substr(end + 2));
    return {why.substr(0, end + 2), std::move(step)};
}

// "Pro správce: … souboru nastavení:" and the file, or a full stop where none is known.
inline Lines forAdministratorInSettings(const std::u16string& sentence, const std::u16string& file) {
    if (file.empty()) return {u"Pro správce: " + sentence + u" souboru nastavení."};
    return {u"Pro správce: " + sentence + u" souboru nastavení:", file};
}

// A refusal for a system's reason: what, the cause, that nothing was restored, and one step.
inline Lines refusal(Lines what, const std::u16string& why) {
    const ReasonParts reason = split(why);
    return what + Lines{reason.cause, kNotRestored,
                        reason.step.empty() ? kTryAgainThenAsk : reason.step};
}

inline std::u16string number(long long value) { return platform::fromUtf8Lossy(std::to_string(value)); }

// An exit status as the system reports it: Windows' own (0xC0000135…) in hexadecimal.
inline std::u16string exitCodeText(int code) {
    if (code >= 0 && code <= 0xffff) return number(code);
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    auto value = static_cast<std::uint32_t>(code);
    std::u16string text;
    for (int i = 0; i < 8; ++i, value >>= 4) text.insert(text.begin(), kDigits[value & 0xf]);
    return u"0x" + text;
}

// What gbak's words say went wrong, in the operator's words, what to do next, and what only
// whoever helps can do.
struct CauseAndStep {
    std::u16string cause;  // empty: the words tell nothing known
    std::u16string step;
    Lines forAdministrator;
};

inline CauseAndStep causeAndStep(GbakFailure failure, bool gbakSaidSomething,
                          const std::u16string& settingsFile) {
    // "Pro správce: …" with the settings file it speaks of, where there is one.
    const auto inSettings = [&settingsFile](const std::u16string& sentence) {
        return forAdministratorInSettings(sentence, settingsFile);
    };
    const std::u16string copyAgain =
        u"Zkopírujte soubor zálohy ještě jednou z místa, kde vznikl (nebo použijte starší "
        u"zálohu), a zkuste obnovu znovu.";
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
        case GbakFailure::TargetMissing:
            return {u"Složka databáze není dostupná (například je odpojený síťový disk).",
                    u"Ověřte, zda je disk s databází připojený, a zkuste obnovu znovu.",
                    inSettings(u"cesta k databázím je v oddílu [IB]")};
        case GbakFailure::CreateFailed:
            return {u"Ve složce databáze nelze vytvořit soubor.",
                    u"Požádejte správce počítače, aby složku databáze a oprávnění k zápisu do ní "
                    u"zkontroloval, a zkuste obnovu znovu.",
                    {}};
        case GbakFailure::OldText:
        case GbakFailure::UnknownCodePage:
            return {failure == GbakFailure::OldText
                        ? u"Text v záloze nelze převést do databáze."
                        : u"Firebird nezná kódovou stránku, ze které měl převést starý text zálohy.",
                    u"Požádejte správce databáze o pomoc.",
                    inSettings(u"je-li text zálohy v jiné kódové stránce (například WIN1252 pro "
                               u"němčinu), zapište její název do oddílu [KODOVANI]")};
        case GbakFailure::PasswordNotRead:
            return {u"Počítač byl příliš vytížený: program gbak si včas nepřečetl přihlašovací "
                    u"údaje pro server, a server proto přihlášení odmítl.",
                    u"Zavřete programy, které počítač právě vytěžují, a zkuste obnovu znovu.",
                    {}};
        case GbakFailure::Unknown:
            break;
    }
    return {{},
            gbakSaidSomething
                ? u"Zkuste obnovu znovu. Pokud se chyba opakuje, pošlete podrobnosti správci "
                  u"počítače."
                : u"Zkuste obnovu znovu. Pokud se chyba opakuje, obraťte se na správce počítače.",
            {}};
}

inline Lines whatGbakSaid(const std::vector<std::u16string>& gbakWords, const std::u16string& logPath) {
    Lines lines;
    if (!gbakWords.empty()) lines = Lines{u"Hlášení programu gbak:"} + gbakWords;
    if (!logPath.empty()) lines = lines + Lines{u"Podrobnosti jsou v souboru:", logPath};
    return lines;
}

// Thousands apart by a space that does not break: "1 234 567".
inline std::u16string withThousands(std::uint64_t value) {
    const std::u16string digits = number(static_cast<long long>(value));
    std::u16string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(u'\u00A0');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

// A count with its noun in the Czech form for it: 1 záznam, 2 záznamy, 5 záznamů.
inline std::u16string counted(std::uint64_t n, std::u16string_view one, std::u16string_view few,
                       std::u16string_view many) {
    return withThousands(n) + u"\u00A0" +
           std::u16string(n == 1 ? one : (n >= 2 && n <= 4) ? few : many);
}

// A size as an operator reads it: megabytes below a gigabyte ("350 MB"), from there gigabytes
// with a decimal comma ("1,5 GB"); the number and its unit never apart.
inline std::u16string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMega = 1 << 20;
    constexpr std::uint64_t kGiga = kMega << 10;
    if (bytes < kMega) return u"méně než 1\u00A0MB";
    if (bytes < kGiga) return withThousands((bytes + kMega / 2) / kMega) + u"\u00A0MB";
    const std::uint64_t tenths = (bytes * 10 + kGiga / 2) / kGiga;
    std::u16string text = withThousands(tenths / 10);
    if (tenths % 10 != 0) {
        text.push_back(u',');
        text += number(static_cast<long long>(tenths % 10));
    }
    return text + u"\u00A0GB";
}

// A size that may be small, as a place in a file or a hole in it: bytes, kilobytes, then as
// sizeText.
inline std::u16string preciseSizeText(std::uint64_t bytes) {
    if (bytes < 1024) return withThousands(bytes) + u"\u00A0B";
    if (bytes < (1 << 20)) return withThousands((bytes + 512) / 1024) + u"\u00A0kB";
    return sizeText(bytes);
}

// A day as Czech writes it, "2. 1. 2027", and with the time of day, "2. 1. 2027 v 3:15"; empty
// where the clock cannot tell it.
inline std::u16string dateText(std::int64_t seconds) {
    const auto at = platform::localTime(seconds);
    if (!at) return {};
    return number(at->day) + u".\u00A0" + number(at->month) + u".\u00A0" + number(at->year);
}
inline std::u16string dateTimeText(std::int64_t seconds) {
    const auto at = platform::localTime(seconds);
    if (!at) return {};
    std::u16string minutes = number(at->minute);
    if (at->minute < 10) minutes.insert(minutes.begin(), u'0');
    return dateText(seconds) + u" v\u00A0" + number(at->hour) + u":" + minutes;
}

}  // namespace restore::text_parts
