#include "restore/verdict/GbakLines.h"

#include <algorithm>
#include <cctype>

namespace restore {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool holdsAny(std::string_view text, std::initializer_list<std::string_view> signs) {
    return std::any_of(signs.begin(), signs.end(),
                       [text](std::string_view sign) { return text.find(sign) != text.npos; });
}

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> starts) {
    return std::any_of(starts.begin(), starts.end(), [text](std::string_view start) {
        return text.substr(0, start.size()) == start;
    });
}

}  // namespace

GbakLine classifyGbakLine(std::string_view line) {
    std::string_view words = trimmed(line);
    if (words.substr(0, 5) == "gbak:") words = trimmed(words.substr(5));
    if (words.empty()) return GbakLine::Blank;

    // First, since some of them come as errors and one begins as progress does ("adjusting").
    // Each is gbak's word for a backup it could not read as written: it went past what it
    // could not read, dropped a record, or met the end too soon.
    if (holdsAny(words, {"-- continuing",  // "do not recognize table attribute 0 -- continuing"
                         "adjusting an invalid decompression length",
                         "decompression length error",
                         "bytes after reading a bad attribute",
                         "bytes looking for next valid attribute",
                         "wrong length record",
                         "expected record length",
                         "Expected XDR record length",
                         "expected data attribute",
                         "do not recognize record type",
                         "string truncated",
                         "record could not be restored",
                         "restore failed for record",
                         "validation error",
                         "records ignored",
                         "unexpected end of file",
                         "Unexpected I/O error while reading",
                         "Backup incomplete",
                         "Done with volume",
                         "might be corrupt",
                         "Expected backup start time",
                         "Expected backup database",
                         "Expected volume number",
                         "expected backup description record",
                         "Expected database description record",
                         "no table name for data",
                         "cannot find table",
                         "Cannot find column for BLOB",
                         "array dimension",
                         "expected array version number",
                         "Skipped bad security class entry",
                         "Unknown V3 SUB_TYPE",
                         "truncating to",
                         "Trying to recover from unexpected attribute",
                         "because the message already exists",
                         "was already processed for exception",
                         "of the expected",  // "index X omitted because 3 of the expected 5 keys…"
                         "seems to have vanished",
                         "not understood",  // "data type 99 not understood"
                         "Inflate error",
                         "Decompression stream init error"})) {
        return GbakLine::Damage;
    }
    // An index it could not build, the engine's reason and gbak's advice: the data came back.
    if (holdsAny(words, {"cannot commit index", "failed to activate because",
                         "unique index has duplicate values", "Delete or Update duplicate values",
                         "activate index with", "ALTER INDEX",
                         "Not enough disk space to create the sort file",
                         "Set the TMP environment variable", "attempt to store duplicate value",
                         "Problematic key value", "violation of PRIMARY or UNIQUE KEY constraint",
                         "violation of FOREIGN KEY constraint", "Cannot deactivate index used by",
                         "action cancelled by trigger"})) {
        return GbakLine::IndexTrouble;
    }
    // Firebird 3 says it as a line of its own, Firebird 4 and 5 as an error.
    if (holdsAny(words, {"Database is not online due to failure to activate",
                         "Run gfix -online to bring database online"})) {
        return GbakLine::Offline;
    }
    if (holdsAny(words, {"Press return to reopen", "name followed by return to open",
                         "Type a file name to open"}) ||
        words == "Name:") {
        return GbakLine::Prompt;
    }
    if (holdsAny(words, {"ERROR", "Exiting before completion"})) return GbakLine::Error;
    if (words.substr(0, 34) == "finishing, closing, and going home") return GbakLine::Closing;
    // "   10000 records restored"
    if (std::isdigit(static_cast<unsigned char>(words.front())) &&
        words.find(" records restored") != words.npos) {
        return GbakLine::Progress;
    }
    // Every report gbak -v writes while it restores, Firebird 3 to 5.
    if (startsWithAny(
            words,
            {"opened file", "transportable backup", "backup file is compressed",
             "backup version is", "created database", "started transaction", "starting transaction",
             "committing metadata", "committing data for table", "committing secondary files",
             "restoring ",  // every object, and the data of each table
             "writing character set", "writing collation", "creating indexes", "creating index",
             "creating file", "activating and creating deferred index", "fixing views dbkey length",
             "adjusting views dbkey length", "updating ownership of", "adding missing privileges",
             "adjusting system generators", "adjusting the ONLINE and FORCED WRITES flags",
             "setting database to read-only access",
             "use up to",  // parallel workers (Firebird 5)
             "Converted V3 ", "page size specified", "Reducing the database page size",
             // Firebird 4 and 5 restore a table record by record where their
             // faster way is refused: the same data, more slowly.
             "could not start batch when restoring table", "Skipped trigger", "migrating "})) {
        return GbakLine::Progress;
    }
    return GbakLine::Unknown;
}

}  // namespace restore
