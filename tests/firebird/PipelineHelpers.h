#pragma once

// What the pipeline's suites share: paths as the pipeline takes them, the notices they expect.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "FirebirdFixture.h"

using Lines = std::vector<std::u16string>;

inline std::u16string u16(const fs::path& p) { return p.u16string(); }

// "V pořádku": the design's words, then where the database is and where the one before it went.
inline RecordingView::Notice success(const fs::path& database, const fs::path& previous = {}) {
    Lines lines{u"Obnova se podařila", u"Databáze je v souboru:", u16(database)};
    if (!previous.empty()) {
        lines.push_back(u"Předchozí databáze je uložena v souboru:");
        lines.push_back(u16(previous));
    }
    return {u"V pořádku", lines};
}
inline const RecordingView::Notice kFailure{u"CHYBA", {u"Obnova se nepodařila"}};
inline RecordingView::Notice missingSource(const fs::path& backup) {
    return {u"Chyba",
            {u"Archivační soubor neexistuje", u16(backup), u"Obnova neproběhla",
             u"Soubor zálohy byl možná přesunut nebo přejmenován.",
             u"Vyberte ho tam, kde je teď, a zkuste obnovu znovu."}};
}

MATCHER_P(IsNotice, expected, "") {
    return arg.caption == expected.caption && arg.lines == expected.lines;
}
