/*
 * Writes record entries as single lines of text and reads back only those that are whole. An entry
 * goes through encodeRecordLine into one append; read() takes the end of the file, splits it at
 * line ends and gives each piece to decodeRecordLine, which refuses what is not framed by the
 * format field and the closing dot. Escaping keeps tabs and line ends out of the written values,
 * so the splitting can ignore them. With a rotation limit the older part is read first, which
 * keeps the entries in the order written.
 */
#include "restore/records/RecordFile.h"

#include <charconv>

#include "platform/Files.h"
#include "platform/Text.h"

namespace restore {
namespace {

constexpr std::string_view kFormat = "obnova=1";
constexpr std::string_view kEnd = ".";

// Names are written unescaped, so a tab or '=' in one would break its line apart.
bool isName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

std::string escaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// Undoes escaped(). A lone backslash at the end, or an unknown letter after one, gives nullopt,
// and decodeRecordLine then refuses the whole line rather than take a guessed value.
std::optional<std::string> unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size()) return std::nullopt;
        switch (value[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    return out;
}

// Gives at least one part, empty ones included: "a\t" gives "a" and "". The parts are views into
// `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos
                                                                         : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

RecordEntry& RecordEntry::set(std::string_view name, std::string_view value) {
    // A field set again keeps its place and takes the new value, so names stay unique, as
    // decodeRecordLine demands of a line.
    for (auto& [known, text] : fields_) {
        if (known == name) {
            text = std::string(value);
            return *this;
        }
    }
    fields_.emplace_back(std::string(name), std::string(value));
    return *this;
}

RecordEntry& RecordEntry::set(std::string_view name, const std::u16string& value) {
    return set(name, std::string_view(platform::toUtf8Lossy(value)));
}

RecordEntry& RecordEntry::set(std::string_view name, std::int64_t value) {
    return set(name, std::string_view(std::to_string(value)));
}

// The view points into the entry's own string: do not use it after a later set() or once the entry
// is gone.
std::optional<std::string_view> RecordEntry::text(std::string_view name) const {
    for (const auto& [known, value] : fields_) {
        if (known == name) return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::u16string> RecordEntry::words(std::string_view name) const {
    const auto value = text(name);
    if (!value) return std::nullopt;
    return platform::fromUtf8(*value);
}

std::optional<std::int64_t> RecordEntry::number(std::string_view name) const {
    const auto value = text(name);
    if (!value || value->empty()) return std::nullopt;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    // The whole value must be the number: "12x" stops early and a value beyond int64 reports an
    // error, so both are refused.
    if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
    return number;
}

std::optional<std::uint64_t> RecordEntry::count(std::string_view name) const {
    const auto value = number(name);
    if (!value || *value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

std::string encodeRecordLine(const RecordEntry& entry) {
    std::string line = "\n";
    line += kFormat;
    for (const auto& [name, value] : entry.fields()) {
        // The reader refuses a whole line for one bad name, so such a field is left out and the
        // rest of the entry survives.
        if (!isName(name)) continue;
        line += '\t';
        line += name;
        line += '=';
        line += escaped(value);
    }
    line += '\t';
    line += kEnd;
    return line;
}

std::optional<RecordEntry> decodeRecordLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> parts = split(line, '\t');
    // An entry without fields is still two parts, "obnova=1" and "."; the empty line before a
    // file's first entry is one part, and is refused here.
    if (parts.size() < 2 || parts.front() != kFormat || parts.back() != kEnd) return std::nullopt;
    RecordEntry entry;
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        // Only the first '=' divides, so "a=b=c" is the name "a" with the value "b=c".
        const size_t equals = parts[i].find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = parts[i].substr(0, equals);
        const auto value = unescaped(parts[i].substr(equals + 1));
        // Two values for one name: two entries run together, neither whole.
        if (!isName(name) || !value || entry.text(name)) return std::nullopt;
        entry.set(name, std::string_view(*value));
    }
    return entry;
}

std::vector<RecordEntry> decodeRecords(std::string_view text) {
    std::vector<RecordEntry> entries;
    for (const std::string_view line : split(text, '\n')) {
        if (auto entry = decodeRecordLine(line)) entries.push_back(std::move(*entry));
    }
    return entries;
}

RecordFile::RecordFile(std::u16string path, bool forGroup, std::size_t rotateAtBytes)
    : path_(std::move(path)), forGroup_(forGroup), rotateAtBytes_(rotateAtBytes) {}

int RecordFile::append(const RecordEntry& entry) const {
    const int error = platform::appendToFile(path_, encodeRecordLine(entry), forGroup_);
    // Reached only once the entry is in the file, so a rotation that fails does not change the
    // code returned.
    if (error == 0 && rotateAtBytes_ != 0 &&
        platform::fileSize(path_).value_or(0) > rotateAtBytes_) {
        // Best done by whoever sees it first; where it cannot be done now (another process
        // reads the older part), the next append tries again. An append that meets the file
        // under its older name still lands in what is read.
        platform::replaceFile(path_, path_ + u".1");
    }
    return error;
}

std::vector<RecordEntry> RecordFile::read(std::size_t maxBytes) const {
    std::vector<RecordEntry> entries;
    if (rotateAtBytes_ != 0) {
        // Each part gets the full `maxBytes`, so both together may give twice that.
        if (const auto older = platform::readFileTail(path_ + u".1", maxBytes)) {
            entries = decodeRecords(*older);
        }
    }
    if (const auto bytes = platform::readFileTail(path_, maxBytes)) {
        std::vector<RecordEntry> newer = decodeRecords(*bytes);
        entries.insert(entries.end(), std::make_move_iterator(newer.begin()),
                       std::make_move_iterator(newer.end()));
    }
    return entries;
}

}  // namespace restore
