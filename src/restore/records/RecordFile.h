#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace restore {

// One entry of a file the tool keeps records in (the operator's verifications, a database's
// journal): named fields, in the order they were set. Every record file has this one form, so
// that each kind of record only says which fields it has.
class RecordEntry {
public:
    RecordEntry& set(std::string_view name, std::string_view value);
    RecordEntry& set(std::string_view name, const std::u16string& value);
    RecordEntry& set(std::string_view name, std::int64_t value);

    std::optional<std::string_view> text(std::string_view name) const;
    // A value as the text it was set from (UTF-8 in the file); nullopt where it is missing or
    // no text.
    std::optional<std::u16string> words(std::string_view name) const;
    std::optional<std::int64_t> number(std::string_view name) const;
    // A count that cannot be negative.
    std::optional<std::uint64_t> count(std::string_view name) const;

    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    bool operator==(const RecordEntry&) const = default;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// An entry as a line of its file: "obnova=1", then each field as name=value, separated by tabs
// (a tab, a line end or a backslash in a value written as \t, \n, \r, \\), and a lone "." last,
// so that a line cut short (a full disk) is no entry. The line begins with its line end: an
// entry appended after one that was cut short starts a line of its own.
std::string encodeRecordLine(const RecordEntry& entry);
// The entry of one line (without its line end); nullopt for anything that is not one, whole.
std::optional<RecordEntry> decodeRecordLine(std::string_view line);
// Every whole entry of a file's text, in the order written; what is not one is left out.
std::vector<RecordEntry> decodeRecords(std::string_view text);

// A record file: entries appended one at a time, each in one write, so that several jobs and
// several processes appending at once never fail or lose one another's entry; nothing is ever
// read, changed and saved back. Read from its end, the latest entry last. Nothing planted at
// its name is followed, read or written through (a link, a FIFO, a second name of a file).
class RecordFile {
public:
    // `forGroup`: the folder's group may add entries too (a journal beside a shared database).
    // `rotateAtBytes`: where it is not 0, a file grown past it becomes NAME.1 (the one there
    // before goes), and reading takes both; 0: the file keeps everything.
    explicit RecordFile(std::u16string path, bool forGroup = false, std::size_t rotateAtBytes = 0);

    const std::u16string& path() const { return path_; }
    // 0 or the system's code.
    int append(const RecordEntry& entry) const;
    // The entries of the last `maxBytes`, oldest first.
    std::vector<RecordEntry> read(std::size_t maxBytes = kReadBytes) const;

    static constexpr std::size_t kReadBytes = 1 << 20;

private:
    std::u16string path_;
    bool forGroup_;
    std::size_t rotateAtBytes_;
};

}  // namespace restore
