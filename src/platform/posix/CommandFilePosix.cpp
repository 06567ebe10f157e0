#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/CommandFile.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/posix/PosixText.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

std::string_view commandFileLineEnd() { return "\n"; }

void useSystemLocale() {
    std::setlocale(LC_ALL, "");
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

namespace {

bool isUtf8(const char* codeset) {
    return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

std::u16string quoteForShell(std::u16string_view text) {
    std::u16string out = u"'";
    for (char16_t c : text) {
        if (c == u'\'') {
            out += u"'\\''";
        } else {
            out.push_back(c);
        }
    }
    out.push_back(u'\'');
    return out;
}

}  // namespace

std::string encodeCommandText(std::u16string_view text) {
    const char* codeset = nl_langinfo(CODESET);
    if (isUtf8(codeset)) {
        if (auto bytes = toUtf8(text)) return *bytes;
        throw OsError(EILSEQ, u"Příkaz nelze zapsat ve znakové sadě systému");
    }
    Iconv cd(codeset, "UTF-16LE");
    if (!cd.ok()) throw OsError(errno, u"Příkaz nelze zapsat ve znakové sadě systému");
    std::string input;
    for (char16_t c : text) {
        input.push_back(static_cast<char>(c & 0xFF));
        input.push_back(static_cast<char>(c >> 8));
    }
    std::string output(text.size() * 8 + 16, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    // Without //TRANSLIT glibc refuses a character the target set cannot hold (EILSEQ): a
    // substitute character in a delete command could name another file.
    if (iconv(cd.get(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) ||
        iconv(cd.get(), nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) {
        throw OsError(errno, u"Příkaz nelze zapsat ve znakové sadě systému");
    }
    output.resize(output.size() - outLeft);
    return output;
}

void writeCommandFileBytes(const std::u16string& path, std::string_view bytes) {
    const std::u16string action = u"Nelze zapsat soubor " + path;
    if (path.size() > maxPathLength()) throw OsError(ENAMETOOLONG, action);
    const std::string native = nativePath(path);
    UniqueFd fd(open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (!fd) throw OsError(errno, action);
    // Stands in for Windows' read-only sharing: a second writer is refused before anything of
    // the earlier line is lost.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) throw OsError(errno, action);
    if (ftruncate(fd.get(), 0) != 0) throw OsError(errno, action);
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw OsError(errno, action);
        done += static_cast<size_t>(n);
    }
    if (close(fd.release()) != 0) throw OsError(errno, action);
}

std::u16string deleteCommandText(const std::u16string& path) {
    // Firebird holds a flock on every database it has open; unlink would succeed regardless
    // and the server would go on writing to a deleted file. The lock test leaves such a file in
    // place, as the Windows command interpreter's del does. flock would create a missing file,
    // hence the existence test first.
    const std::u16string quoted = quoteForShell(path);
    return u"[ ! -e " + quoted + u" ] || flock -n -- " + quoted + u" rm -f -- " + quoted;
}

}  // namespace platform
