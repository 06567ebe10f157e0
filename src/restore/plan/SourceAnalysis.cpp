/*
 * Splits a backup's path into the names from which its database folder and file are chosen.
 * RozeberZdroj replaces the three names in the state together, so none is left from an earlier
 * backup; cilsoubFor and targetLabelText work from the Soubor that results.
 */
#include "restore/plan/SourceAnalysis.h"

#include "platform/Paths.h"

namespace restore {

SourceNames analyseSource(std::u16string_view path, std::u16string_view separators) {
    const size_t lastSeparator = path.find_last_of(separators);
    const std::u16string_view name =
        lastSeparator == std::u16string_view::npos ? path : path.substr(lastSeparator + 1);
    SourceNames names;
    names.nazevSoub = std::u16string(name);
    if (const size_t dot = name.rfind(u'.'); dot != std::u16string_view::npos) {
        names.pripona = std::u16string(name.substr(dot + 1, 3));
    }
    // Cut by length, independently of the dot: firma.backup gives the extension bac but the Soubor
    // firma.ba. A name of four characters or fewer, such as .gbk, leaves Soubor empty, which
    // isUsableFolderName refuses.
    if (name.size() > 4) names.Soubor = std::u16string(name.substr(0, name.size() - 4));
    return names;
}

std::u16string_view sourceSeparators() { return platform::kFileNameDelimiters; }

void RozeberZdroj(app::RestoreState& state, std::u16string_view path) {
    SourceNames names = analyseSource(path, sourceSeparators());
    state.nazevSoub = std::move(names.nazevSoub);
    state.pripona = std::move(names.pripona);
    state.Soubor = std::move(names.Soubor);
}

std::u16string targetLabelText(const app::RestoreState& state) {
    const std::u16string data = state.GlLogCestaData + u"data" + platform::kSeparator;
    // No name yet (a folder chosen, or none): the data folder itself, not "data" and two
    // separators, which reads as a fault.
    return state.Soubor.empty() ? data : data + state.Soubor + platform::kSeparator;
}

std::u16string cilsoubFor(const std::u16string& Soubor) {
    return Soubor == u"base" || Soubor == u"Base" || Soubor == u"BASE" ? u"vorn.gdb" : u"talux.gdb";
}

bool isBackupExtension(const std::u16string& pripona) {
    return pripona == u"gbk" || pripona == u"GBK";
}

}  // namespace restore
