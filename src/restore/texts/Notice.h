#pragma once

// A notice as a restore chooses it: its caption and its lines. The words and the punctuation of
// every notice follow TEXTS.md beside this file.
#include <string>
#include <vector>

namespace restore {

// The restore pipeline's words to the operator, one function a notice (its lines; the caption
// goes with the call). Every refusal says that nothing was restored, why, and what the operator
// can do; every failure after gbak says which backup, what became of the database and where the
// restored data lie. The words and the punctuation follow TEXTS.md beside this file.
using Lines = std::vector<std::u16string>;

// A notice as a restore chose it: its caption and its lines.
struct Notice {
    std::u16string caption;
    Lines lines;
};

// Whether a notice's caption tells good news ("V pořádku", "Záloha ověřena"): shown with the
// information icon, every other notice with the warning one.
bool isGoodNews(const std::u16string& caption);

}  // namespace restore
