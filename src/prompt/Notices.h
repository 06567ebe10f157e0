#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace prompt {

// S trimmed of codes 32 and below, with (Sirka - its length) div 2 spaces on each side.
std::u16string Centruj(const std::u16string& S, std::int32_t Sirka);

// The lines centred in the width of the longest untrimmed line, joined with CR LF.
std::u16string Rozradkuj(const std::vector<std::u16string>& rad);

}  // namespace prompt
