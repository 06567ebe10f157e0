// Any source path: the names are parts of it, as the analysis defines them.
#include "FuzzSupport.h"
#include "restore/plan/SourceAnalysis.h"

namespace {

void check(const std::u16string& path, std::u16string_view separators) {
    const restore::SourceNames names = restore::analyseSource(path, separators);
    // The name part ends the path and holds no separator.
    FUZZ_CHECK(names.nazevSoub.size() <= path.size());
    FUZZ_CHECK(path.compare(path.size() - names.nazevSoub.size(), names.nazevSoub.size(),
                            names.nazevSoub) == 0);
    FUZZ_CHECK(names.nazevSoub.find_first_of(separators) == std::u16string::npos);
    // Soubor: the name less its last four code units.
    if (names.nazevSoub.size() <= 4) {
        FUZZ_CHECK(names.Soubor.empty());
    } else {
        FUZZ_CHECK(names.Soubor == names.nazevSoub.substr(0, names.nazevSoub.size() - 4));
    }
    // pripona: at most three code units straight after the name's last dot.
    FUZZ_CHECK(names.pripona.size() <= 3);
    const std::size_t dot = names.nazevSoub.rfind(u'.');
    if (dot == std::u16string::npos) {
        FUZZ_CHECK(names.pripona.empty());
    } else {
        FUZZ_CHECK(names.pripona == names.nazevSoub.substr(dot + 1, 3));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string path = utf16From(data, size);
    check(path, u"\\:");
    check(path, u"/");
    app::RestoreState state;
    restore::RozeberZdroj(state, path);
    FUZZ_CHECK((restore::SourceNames{state.nazevSoub, state.pripona, state.Soubor}) ==
               restore::analyseSource(path, restore::sourceSeparators()));
    return 0;
}
