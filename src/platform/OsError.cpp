/*
 * Turns an operating-system error code into the text an operator reads, and carries it in an
 * exception. reasonText sorts the code by its cause: common causes get a fixed Czech sentence with
 * advice, the rest fall through to the system's own words. The OsError constructors store action,
 * path and reason once, and lines() and message() only arrange those stored parts.
 */
#include "platform/OsError.h"

#include "platform/Text.h"

namespace platform {
namespace {

std::u16string number(int value) { return fromUtf8Lossy(std::to_string(value)); }

// The system's sentence without its closing full stop, so that the code can follow it.
std::u16string withoutFullStop(std::u16string text) {
    // Trimming comes first, since a full stop followed by blanks would not be the last character.
    // The loop then takes off several stops in a row, and the ideographic one too.
    text = trimmed(text);
    while (!text.empty() && (text.back() == u'.' || text.back() == u'。')) text.pop_back();
    return text;
}

std::u16string joined(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines) {
        // The break goes before a line and only once there is text, so the result has none at its
        // start or after the last line.
        if (!text.empty()) text += u'\n';
        text += line;
    }
    return text;
}

}  // namespace

std::u16string reasonText(int code) {
    // Holds the sentence's full stop, so causes are written without one: code 13 gives " (kód
    // 13)." and the advice follows after a blank.
    const std::u16string detail = u" (kód " + number(code) + u").";
    // What happened, the code, then what to do.
    const auto said = [&detail](std::u16string_view cause, std::u16string_view advice) {
        return std::u16string(cause) + detail + u" " + std::u16string(advice);
    };
    switch (errorCause(code)) {
        case ErrorCause::AccessDenied:
            return said(u"Přístup byl odepřen", u"Požádejte správce počítače o oprávnění.");
        case ErrorCause::NotFound:
            return said(u"Soubor nebo složka neexistuje",
                        u"Zkontrolujte cestu, zda se nic nepřesunulo ani nepřejmenovalo.");
        case ErrorCause::NoSpace:
            return said(u"Na disku není dost místa", u"Uvolněte místo a zkuste to znovu.");
        case ErrorCause::InUse:
            return said(u"Soubor právě používá jiný program", u"Zavřete ho a zkuste to znovu.");
        case ErrorCause::ReadOnly:
            return said(u"Disk nebo soubor je jen pro čtení",
                        u"Požádejte správce počítače o možnost zápisu.");
        case ErrorCause::NameTooLong:
            return said(u"Cesta je příliš dlouhá", u"Zkraťte názvy složek nebo souboru.");
        case ErrorCause::NotAFolder:
            return said(u"Část cesty není složka", u"Zkontrolujte cestu.");
        case ErrorCause::NameNotWritable:
            return said(u"Název obsahuje znaky, které nelze zapsat",
                        u"Přejmenujte soubor nebo složku.");
        case ErrorCause::Unreachable:
            return said(u"Server nebo sdílená složka v síti není dostupná",
                        u"Ověřte připojení k síti a zkuste to znovu.");
        // Leaves the switch for the wording below; there is no default label, so a compiler can
        // warn when a new cause is not handled.
        case ErrorCause::Other:
            break;
    }
    // The system's words follow the Czech ones, for whoever helps, inside the detail: what
    // comes after the detail is a notice's step.
    if (const std::u16string czech = czechWordsFor(code); !czech.empty()) {
        // The system's sentence stands inside the parentheses here, so its own full stop would cut
        // the sentence in two.
        return czech + u" (systém hlásí: " + withoutFullStop(systemErrorText(code)) + u", kód " +
               number(code) + u").";
    }
    return u"Systém hlásí: " + withoutFullStop(systemErrorText(code)) + detail;
}

// The reason is worked out once, at construction, and kept with the error.
OsError::OsError(int code, std::u16string action, std::u16string path)
    : OsError(code, std::move(action), std::move(path), reasonText(code)) {}

// The base class is initialised before the members, so what() is built from the parameters while
// they are still whole; the moves come after.
OsError::OsError(int code, std::u16string action, std::u16string path, std::u16string reason)
    : std::runtime_error(toUtf8Lossy(action + u" " + path + u" " + reason)),
      code_(code),
      action_(std::move(action)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

std::vector<std::u16string> OsError::lines() const {
    std::vector<std::u16string> lines{action_};
    // An error without a path gives two lines, not a blank one in the middle.
    if (!path_.empty()) lines.push_back(path_);
    lines.push_back(reason_);
    return lines;
}

std::u16string OsError::message() const { return joined(lines()); }

}  // namespace platform
