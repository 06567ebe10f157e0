#include "platform/OsError.h"

#include "platform/Text.h"

namespace platform {
namespace {

std::u16string number(int value) { return fromUtf8Lossy(std::to_string(value)); }

// The system's sentence without its closing full stop, so that the code can follow it.
std::u16string withoutFullStop(std::u16string text) {
    text = trimmed(text);
    while (!text.empty() && (text.back() == u'.' || text.back() == u'。')) text.pop_back();
    return text;
}

std::u16string joined(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines) {
        if (!text.empty()) text += u'\n';
        text += line;
    }
    return text;
}

}  // namespace

std::u16string reasonText(int code) {
    const std::u16string detail = u" (kód " + number(code) + u").";
    switch (errorCause(code)) {
        case ErrorCause::AccessDenied:
            return u"Přístup byl odepřen. Požádejte správce počítače o oprávnění" + detail;
        case ErrorCause::NotFound:
            return u"Soubor nebo složka neexistuje. Zkontrolujte, zda nebyly přesunuty nebo "
                   u"přejmenovány" + detail;
        case ErrorCause::NoSpace:
            return u"Na disku není dost místa. Uvolněte místo a zkuste to znovu" + detail;
        case ErrorCause::InUse:
            return u"Soubor právě používá jiný program. Zavřete ho a zkuste to znovu" + detail;
        case ErrorCause::ReadOnly:
            return u"Disk nebo soubor je jen pro čtení. Požádejte správce počítače o možnost "
                   u"zápisu" + detail;
        case ErrorCause::NameTooLong:
            return u"Cesta je příliš dlouhá. Zkraťte názvy složek nebo souboru" + detail;
        case ErrorCause::NotAFolder:
            return u"Část cesty není složka. Zkontrolujte cestu" + detail;
        case ErrorCause::NameNotWritable:
            return u"Název obsahuje znaky, které nelze zapsat. Přejmenujte soubor nebo složku" +
                   detail;
        case ErrorCause::Other:
            break;
    }
    return u"Systém hlásí: " + withoutFullStop(systemErrorText(code)) + detail;
}

OsError::OsError(int code, std::u16string action, std::u16string path)
    : OsError(code, std::move(action), std::move(path), reasonText(code)) {}

OsError::OsError(int code, std::u16string action, std::u16string path, std::u16string reason)
    : std::runtime_error(toUtf8Lossy(action + u" " + path + u" " + reason)),
      code_(code),
      action_(std::move(action)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

std::vector<std::u16string> OsError::lines() const {
    std::vector<std::u16string> lines{action_};
    if (!path_.empty()) lines.push_back(path_);
    lines.push_back(reason_);
    return lines;
}

std::u16string OsError::message() const { return joined(lines()); }

}  // namespace platform
