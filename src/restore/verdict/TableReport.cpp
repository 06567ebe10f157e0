/*
 * Builds the SQL that counts a restored database's rows, parses what it prints, and sets those
 * counts against the records gbak said it restored, giving each table a state. The script and the
 * parser share the three field names below and must change together. Counts are optional
 * throughout: without them the report rests on gbak's words alone.
 */
#include "restore/verdict/TableReport.h"

#include <algorithm>
#include <cctype>

namespace restore {
namespace {

// Upper case, unlike the script's own spelling, because Firebird folds unquoted names to upper
// case and prints them so.
constexpr std::string_view kTableField = "OBNOVA_TABULKA";
constexpr std::string_view kCountField = "OBNOVA_ZAZNAMU";
constexpr std::string_view kIndexField = "OBNOVA_NEAKTIVNI";

// The casts matter: std::isspace is undefined for a negative char, which any non-ASCII byte of a
// name may be.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// List mode prints each column as its name and value on one line, which is what parseCounts
// matches. The terminator becomes ^ so that semicolons inside the block do not end it. Each table
// is counted in an inner block of its own, so one that cannot be read yields -1 and the loop goes
// on. Quotes in a table name are doubled to keep the dynamic statement valid.
std::string countScript() {
    return "set list on;\n"
           "set term ^;\n"
           "execute block returns (obnova_tabulka varchar(1000), obnova_zaznamu bigint) as\n"
           "begin\n"
           "  for select trim(rdb$relation_name) from rdb$relations\n"
           "      where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null\n"
           "        and coalesce(rdb$relation_type, 0) = 0\n"
           "      order by rdb$relation_name into :obnova_tabulka do\n"
           "  begin\n"
           "    obnova_zaznamu = -1;\n"
           "    begin\n"
           "      execute statement 'select count(*) from \"' || replace(obnova_tabulka, '\"', "
           "'\"\"') || '\"'\n"
           "        into :obnova_zaznamu;\n"
           "      when any do obnova_zaznamu = -1;\n"
           "    end\n"
           "    suspend;\n"
           "  end\n"
           "end^\n"
           "set term ;^\n"
           "select trim(rdb$index_name) as obnova_neaktivni from rdb$indices\n"
           "  where coalesce(rdb$system_flag, 0) = 0 and rdb$index_inactive = 1\n"
           "  order by rdb$index_name;\n";
}

// Gives nullopt unless at least one name and count pair was found, even if inactive indexes were
// listed, so output of a script that failed early is not taken for an empty database.
std::optional<DatabaseCounts> parseCounts(std::string_view output) {
    DatabaseCounts counts;
    bool counted = false;
    std::optional<std::string> table;
    while (!output.empty()) {
        const size_t end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
        const auto value = [&line](std::string_view field) -> std::optional<std::string_view> {
            if (line.substr(0, field.size()) != field) return std::nullopt;
            const std::string_view rest = line.substr(field.size());
            // The field must end here, or a longer word that merely begins with it would match.
            if (!rest.empty() && !std::isspace(static_cast<unsigned char>(rest.front()))) {
                return std::nullopt;
            }
            return trimmed(rest);
        };
        if (const auto name = value(kTableField)) {
            table = std::string(*name);
        } else if (const auto number = value(kCountField); number && table) {
            // The script's own -1 also ends here, since its minus sign is no digit. At most 18
            // digits are accepted, so std::stoll cannot overflow: the largest 64-bit value has 19.
            std::int64_t records = -1;
            if (!number->empty() &&
                number->find_first_not_of("0123456789") == std::string_view::npos &&
                number->size() < 19) {
                records = std::stoll(std::string(*number));
            }
            counts.tables.push_back({*table, records});
            // Each name serves one count; a count line with no name before it is ignored.
            table.reset();
            counted = true;
        } else if (const auto index = value(kIndexField)) {
            counts.inactiveIndexes.emplace_back(*index);
        }
    }
    if (!counted) return std::nullopt;
    return counts;
}

// Lists the tables gbak restored data of first, in its order, then the remaining ones sorted by
// name.
std::vector<TableReport> reportTables(const GbakOutput& words,
                                      const std::optional<DatabaseCounts>& counts) {
    std::vector<TableReport> tables;
    const auto countOf = [&counts](const std::string& name) -> std::optional<std::int64_t> {
        if (!counts) return std::nullopt;
        for (const DatabaseCounts::Table& table : counts->tables) {
            if (table.name == name) return table.records;
        }
        return std::nullopt;
    };
    for (const TableWords& said : words.tableWords()) {
        TableReport report{said.name, TableReport::State::Uncounted, said.said, said.said};
        const auto count = countOf(said.name);
        if (count && *count >= 0) {
            report.records = static_cast<std::uint64_t>(*count);
            // A count overrides gbak's figure: with 120 said and 118 counted, the table is Partly
            // with 118 records.
            const bool whole = !said.damaged && said.finished && report.records == said.said;
            report.state = whole ? TableReport::State::Whole : TableReport::State::Partly;
        } else if (said.damaged || !said.finished) {
            report.state = TableReport::State::Partly;
        }
        tables.push_back(std::move(report));
    }
    // The tables no data came back to: the database's own list where it was counted, else what
    // gbak made.
    std::vector<std::string> rest;
    if (counts) {
        for (const DatabaseCounts::Table& table : counts->tables) rest.push_back(table.name);
    } else {
        rest = words.tablesMade();
    }
    std::sort(rest.begin(), rest.end());
    for (const std::string& name : rest) {
        if (std::any_of(tables.begin(), tables.end(),
                        [&name](const TableReport& t) { return t.name == name; })) {
            continue;
        }
        TableReport report{name, TableReport::State::NotReached, 0, 0};
        const auto count = countOf(name);
        if (count && *count > 0) {
            // Records gbak never said it restored: counted, not vouched for.
            report.state = TableReport::State::Partly;
            report.records = static_cast<std::uint64_t>(*count);
        } else if (count && *count < 0) {
            report.state = TableReport::State::Uncounted;
        } else if (words.dataEnded()) {
            // Zero or absent records mean Empty only once gbak has gone past the data; before that
            // the table stays NotReached.
            report.state = TableReport::State::Empty;
        }
        tables.push_back(std::move(report));
    }
    return tables;
}

// Has to run before everyTableWhole to affect its answer, as Doubtful does not pass there.
void doubtEveryWhole(std::vector<TableReport>& tables) {
    for (TableReport& table : tables) {
        if (table.state == TableReport::State::Whole) table.state = TableReport::State::Doubtful;
    }
}

bool everyTableWhole(const std::vector<TableReport>& tables) {
    return std::all_of(tables.begin(), tables.end(), [](const TableReport& t) {
        return t.state == TableReport::State::Whole || t.state == TableReport::State::Empty;
    });
}

// An index gbak tried and failed to activate is left out; names must match exactly.
std::vector<std::string> inactiveInTheBackup(const GbakOutput& words,
                                             const DatabaseCounts& counts) {
    std::vector<std::string> inactive;
    for (const std::string& index : counts.inactiveIndexes) {
        const auto& failed = words.failedIndexes();
        if (std::find(failed.begin(), failed.end(), index) == failed.end())
            inactive.push_back(index);
    }
    return inactive;
}

}  // namespace restore
