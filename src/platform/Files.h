#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Whole file as bytes; nullopt when it cannot be read or is larger than maxBytes.
std::optional<std::string> readFile(const std::u16string& path, std::size_t maxBytes);

// True only for an existing file that is not a folder; links are followed, and an open or
// locked file counts.
bool fileExists(const std::u16string& path);

// Copies, replacing an existing target. Returns 0 or the system's error code.
int copyFileReplacing(const std::u16string& from, const std::u16string& to);

// One level only. Returns false when the folder could not be made (also when it exists).
bool createDirectory(const std::u16string& path);

// Entries of folder matching "*<suffix>" (letter case not counting): plain files by name,
// folders as "[name]"; no hidden or system entries; sorted. Throws OsError when the folder
// cannot be read.
std::vector<std::u16string> listEntries(const std::u16string& folder, std::u16string_view suffix);

// Sort order of the listing: letter case does not count, ties broken by code unit.
bool listingLess(const std::u16string& a, const std::u16string& b);

}  // namespace platform
