/*
 * Turns errno values into what the rest of the program can use: a portable ErrorCause, the
 * system's own message, or a Czech sentence. The two switches share no code: what czechWordsFor
 * words is what errorCause leaves as Other. The message lookup keeps one locale object, built on
 * first use and shared by later calls.
 */
#include <locale.h>

#include <cerrno>
#include <cstring>

#include "platform/OsError.h"
#include "platform/Text.h"

namespace platform {

// Codes not listed, 0 among them, come out as Other.
ErrorCause errorCause(int code) {
    switch (code) {
        case EACCES:
        case EPERM:
            return ErrorCause::AccessDenied;
        case ENOENT:
            return ErrorCause::NotFound;
        case ENOSPC:
        case EDQUOT:
            return ErrorCause::NoSpace;
        case EBUSY:
        case ETXTBSY:
        // The same value as EAGAIN on Linux, so a second case for that name would not compile.
        case EWOULDBLOCK:
            return ErrorCause::InUse;
        case EROFS:
            return ErrorCause::ReadOnly;
        case ENAMETOOLONG:
            return ErrorCause::NameTooLong;
        case ENOTDIR:
            return ErrorCause::NotAFolder;
        case EILSEQ:
            return ErrorCause::NameNotWritable;
        case EHOSTUNREACH:
        case EHOSTDOWN:
        case ENETUNREACH:
        case ENETDOWN:
        case ECONNREFUSED:
        case ECONNRESET:
        case ESTALE:
            return ErrorCause::Unreachable;
        default:
            return ErrorCause::Other;
    }
}

namespace {

// The language the environment asks for (LC_ALL, LC_MESSAGES, LANG), whatever this process set
// with setlocale, and always in UTF-8: a Latin-2 locale would otherwise give bytes that are no
// text here, and the C locale of an unattended run would give English only.
locale_t messagesLocale() {
    // A static's initializer runs once even when threads race here, and a failed result is kept
    // too. The locale is never freed, as strerror_l may need it until exit.
    static const locale_t locale = [] {
        locale_t messages = newlocale(LC_MESSAGES_MASK, "", locale_t{});
        if (!messages) return locale_t{};
        // On success newlocale takes over messages, which must not be used or freed after that; on
        // failure it leaves it untouched, hence the freelocale below.
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", messages);
        if (!utf8) freelocale(messages);
        return utf8;
    }();
    return locale;
}

}  // namespace

std::u16string systemErrorText(int code) {
    // The text is converted at once because a later strerror_l call may overwrite it.
    if (const locale_t locale = messagesLocale()) return fromUtf8Lossy(strerror_l(code, locale));
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return fromUtf8Lossy(text ? text : buffer);
}

// Empty for a code without a sentence, including those errorCause names, such as ENOENT.
std::u16string czechWordsFor(int code) {
    switch (code) {
        case EIO:
            return u"Při čtení nebo zápisu na disk nastala chyba (disk může být poškozený)";
        case ENXIO:
        case ENODEV:
            return u"Zařízení nebo disk není dostupný";
        case EEXIST:
            return u"Soubor nebo složka s tímto názvem už existuje";
        case EISDIR:
            return u"Na místě souboru je složka";
        case ENOTEMPTY:
            return u"Složka není prázdná";
        case EMFILE:
        case ENFILE:
            return u"Systém má otevřeno příliš mnoho souborů";
        case ENOMEM:
            return u"Počítači došla paměť";
        case EFBIG:
            return u"Soubor je pro tento disk příliš velký";
        case ELOOP:
            return u"Cesta vede přes příliš mnoho odkazů";
        case EXDEV:
            return u"Soubor nelze přesunout na jiný disk";
        case EINVAL:
            return u"Systém tento požadavek nepřijal";
        case ETIMEDOUT:
            return u"Vypršel čas na odpověď";
        case EINTR:
            return u"Operace byla přerušena";
        case ENOLCK:
            return u"Soubor nelze zamknout";
        case EOPNOTSUPP:
            return u"Disk nebo systém souborů tuto operaci neumí";
        // openForRewrite returns this for a file with a second hard link.
        case EMLINK:
            return u"Soubor nebo složka má příliš mnoho odkazů";
        // SavedFile::commit returns this when no new file is pending.
        case EBADF:
            return u"Soubor už není otevřený";
        default:
            return {};
    }
}

int pathTooLongCode() { return ENAMETOOLONG; }
int invalidParameterCode() { return EINVAL; }
// nativePath throws with this code, which errorCause maps to NameNotWritable.
int unmappableCharCode() { return EILSEQ; }

}  // namespace platform
