/*
 * Plans the activation of a database's indexes one by one. The catalog script's output is parsed
 * into definitions, these get costs, and BuildQueue hands them out so that a foreign key waits for
 * the index it refers to. Definitions, costs and queue states are matched by position, so their
 * order must not change in between. The caller alternates take and ended, and asks done whether
 * work remains; none of these methods takes a lock.
 */
#include "restore/plan/IndexBuilds.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace restore {
namespace {

std::string_view trimmedText(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// "FIELD   value" of isql's list: the value where the line is that field's.
std::optional<std::string_view> fieldValue(std::string_view line, std::string_view field) {
    if (line.substr(0, field.size()) != field) return std::nullopt;
    const std::string_view rest = line.substr(field.size());
    // The name must end here: OBNOVA_INDEX is also the start of OBNOVA_INDEXU, and without this
    // check the closing count would be read as another index.
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
    return trimmedText(rest);
}

}  // namespace

// parseIndexCatalog expects these four columns in this order, under upper-case names, as Firebird
// returns unquoted aliases. Both queries need the same system_flag filter, or the count would not
// match the rows.
std::string indexCatalogScript() {
    // A mark before each index and one after the last: a list cut short shows.
    return "set list on;\n"
           "select trim(i.rdb$index_name) as obnova_index,\n"
           "       trim(i.rdb$relation_name) as obnova_tabulka,\n"
           "       coalesce(trim(i.rdb$foreign_key), '-') as obnova_partner,\n"
           "       coalesce(i.rdb$index_inactive, 0) as obnova_neaktivni\n"
           "  from rdb$indices i\n"
           "  where coalesce(i.rdb$system_flag, 0) = 0\n"
           "  order by i.rdb$index_name;\n"
           "select count(*) as obnova_indexu from rdb$indices\n"
           "  where coalesce(rdb$system_flag, 0) = 0;\n";
}

// Field steps 0, 1, 2, 3 and back to 0 with each index; a line out of turn rejects the whole list
// rather than leaving a half-filled definition.
std::optional<std::vector<IndexDefinition>> parseIndexCatalog(std::string_view output) {
    std::vector<IndexDefinition> indexes;
    std::optional<std::uint64_t> count;
    int field = 0;  // of the index being read: the next field expected
    while (!output.empty()) {
        const size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimmedText(line).empty()) continue;
        if (const auto v = fieldValue(line, "OBNOVA_INDEX")) {
            if (field != 0) return std::nullopt;
            indexes.push_back({std::string(*v), {}, {}, false});
            field = 1;
        } else if (const auto t = fieldValue(line, "OBNOVA_TABULKA")) {
            if (field != 1) return std::nullopt;
            indexes.back().table = std::string(*t);
            field = 2;
        } else if (const auto p = fieldValue(line, "OBNOVA_PARTNER")) {
            if (field != 2) return std::nullopt;
            if (*p != "-") indexes.back().partner = std::string(*p);
            field = 3;
        } else if (const auto n = fieldValue(line, "OBNOVA_NEAKTIVNI")) {
            if (field != 3 || (*n != "0" && *n != "1")) return std::nullopt;
            indexes.back().inactive = *n == "1";
            field = 0;
        } else if (const auto c = fieldValue(line, "OBNOVA_INDEXU")) {
            if (field != 0 || c->empty() ||
                !std::all_of(c->begin(), c->end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
                return std::nullopt;
            }
            count = std::stoull(std::string(*c));
        } else {
            // A line of no field: a name that ran over a line, or isql's error.
            return std::nullopt;
        }
    }
    // A database with no indexes of its own reports 0 and gives an empty list, which is distinct
    // from nullopt.
    if (!count || *count != indexes.size() || field != 0) return std::nullopt;
    return indexes;
}

// The quotes keep the name's case and characters, and a quote inside it is doubled: A"B becomes
// "A""B".
std::string indexBuildScript(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    quoted += '"';
    return "alter index " + quoted + " active;\ncommit;\n";
}

// tableRecords runs parallel to indexes, one entry per index and not per table. A missing or zero
// count is taken as 1, so the factor for foreign keys still tells.
std::vector<double> indexCosts(const std::vector<IndexDefinition>& indexes,
                               const std::vector<std::uint64_t>& tableRecords) {
    std::vector<double> costs;
    for (size_t i = 0; i < indexes.size(); ++i) {
        const double records =
            i < tableRecords.size() ? static_cast<double>(std::max<std::uint64_t>(tableRecords[i], 1)) : 1;
        costs.push_back(indexes[i].partner.empty() ? records : kForeignKeyCost * records);
    }
    return costs;
}

BuildQueue::BuildQueue(std::vector<IndexDefinition> indexes, std::vector<double> costs)
    : indexes_(std::move(indexes)), costs_(std::move(costs)) {
    // Missing costs become 1 and surplus ones are dropped; this must come before the leads, which
    // read costs_ for every index.
    costs_.resize(indexes_.size(), 1.0);
    for (const IndexDefinition& index : indexes_) {
        state_.push_back(index.inactive ? State::Skipped : State::Waiting);
    }
    for (size_t i = 0; i < indexes_.size(); ++i) lead_.push_back(lead(i));
}

std::optional<std::size_t> BuildQueue::partnerOf(std::size_t index) const {
    const std::string& partner = indexes_[index].partner;
    if (partner.empty()) return std::nullopt;
    for (size_t i = 0; i < indexes_.size(); ++i) {
        if (i != index && indexes_[i].name == partner) return i;
    }
    return std::nullopt;
}

// The index's own cost plus the costliest chain of keys waiting on it, not their sum: a primary
// key of 100 with foreign keys of 300 and 200 leads with 400, and so goes before a lone index of
// 350.
double BuildQueue::lead(std::size_t index, int depth) const {
    // Keys refer to keys only a few deep; a loop in a damaged catalog ends here.
    double longest = 0;
    if (depth < 16) {
        for (size_t i = 0; i < indexes_.size(); ++i) {
            if (i != index && partnerOf(i) == index) longest = std::max(longest, lead(i, depth + 1));
        }
    }
    return costs_[index] + longest;
}

// Picks the ready index with the largest lead, the earlier one on a tie. Nullopt can also mean
// that the rest wait for a build still running, which done tells apart.
std::optional<std::size_t> BuildQueue::take() {
    std::optional<std::size_t> best;
    for (size_t i = 0; i < indexes_.size(); ++i) {
        if (state_[i] != State::Waiting) continue;
        if (const auto partner = partnerOf(i)) {
            const State p = state_[*partner];
            // A partner the backup had inactive stays so: as gbak would, the key is tried and
            // fails for it.
            if (p == State::Waiting || p == State::Begun) continue;
            if (p == State::Failed) {
                // The key fails without being tried. A key that refers to this one but stands
                // earlier in the list was already passed over, so it is marked only by a later
                // take.
                state_[i] = State::Failed;
                failed_.push_back(i);
                continue;
            }
        }
        if (!best || lead_[i] > lead_[*best]) best = i;
    }
    if (best) state_[*best] = State::Begun;
    return best;
}

void BuildQueue::ended(std::size_t index, bool built) {
    // Only a begun index can end, so a repeated report changes nothing and cannot enter an index
    // in failed_ twice.
    if (index >= state_.size() || state_[index] != State::Begun) return;
    state_[index] = built ? State::Built : State::Failed;
    if (!built) failed_.push_back(index);
}

bool BuildQueue::done() const {
    for (size_t i = 0; i < state_.size(); ++i) {
        if (state_[i] == State::Begun) return false;
        if (state_[i] == State::Waiting) {
            // Waiting on a partner that failed ends at the next take; on nothing, it is to do.
            const auto partner = partnerOf(i);
            if (!partner || state_[*partner] != State::Failed) return false;
        }
    }
    return true;
}

// Gives the partner's name only when both failed; a key that failed on a skipped or built partner
// gets nullopt.
std::optional<std::string> BuildQueue::partnerFailed(std::size_t index) const {
    const auto partner = partnerOf(index);
    if (!partner || state_[*partner] != State::Failed || state_[index] != State::Failed) {
        return std::nullopt;
    }
    return indexes_[*partner].name;
}

// This total stays fixed during the run and includes keys that later fail untried because of their
// partner.
std::size_t BuildQueue::toBuild() const {
    return static_cast<std::size_t>(
        std::count_if(indexes_.begin(), indexes_.end(), [](const IndexDefinition& i) { return !i.inactive; }));
}

}  // namespace restore
