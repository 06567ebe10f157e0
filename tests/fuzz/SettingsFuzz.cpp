// Any bytes as data/Vorn.set: the reader takes what it can and never fails.
#include <string_view>

#include "FuzzSupport.h"
#include "app/Settings.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<std::u16string> text = platform::decodeTextFile(bytes);
    const std::u16string programDirectory = u"/opt/obnova/";
    app::RestoreState state;
    app::applySettings(state, text, programDirectory);
    if (!text) {
        // No settings: no credentials, both roots in the program folder.
        FUZZ_CHECK(state.uzivjmeno.empty() && state.heslo.empty());
        FUZZ_CHECK(state.GlFyzCestaData == programDirectory);
        FUZZ_CHECK(state.GlLogCestaData == programDirectory);
        return 0;
    }
    for (const std::u16string_view section : {u"IB", u"FIREBIRD", u"GFIX", u""}) {
        for (const std::u16string& name : app::iniEntryNames(*text, section)) {
            // One line each, trimmed of blanks and tabs, never empty.
            FUZZ_CHECK(!name.empty());
            FUZZ_CHECK(name.find_first_of(u"\r\n") == std::u16string::npos);
            FUZZ_CHECK(name.front() != u' ' && name.front() != u'\t');
            FUZZ_CHECK(name.back() != u' ' && name.back() != u'\t');
        }
    }
    // Roots are trimmed of blanks and control characters.
    for (const std::u16string* root : {&state.GlFyzCestaData, &state.GlLogCestaData}) {
        FUZZ_CHECK(*root == platform::trimmed(*root));
    }
    return 0;
}
