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

// True for an existing folder (links followed).
bool directoryExists(const std::u16string& path);

// True for a program this process could start: on POSIX a regular file with the execute right,
// on Windows an existing file.
bool isRunnableFile(const std::u16string& path);

// True when another process holds the file open so that it cannot be replaced: on Windows it
// will not share it (Firebird's server shares reading at most), on POSIX it holds a flock
// (Firebird locks every database it has open). A missing or unreadable file is not in use.
bool fileInUse(const std::u16string& path);

// Copies, replacing an existing target. Returns 0 or the system's error code.
int copyFileReplacing(const std::u16string& from, const std::u16string& to);

// Renames a file, replacing whatever is at the target. Returns 0 or the system's error code.
int replaceFile(const std::u16string& from, const std::u16string& to);

// Removes a file. Returns 0 (also when there was none) or the system's error code.
int removeFile(const std::u16string& path);

// One level only. Returns 0 when the folder was made, else the system's error code (also when
// it exists already).
int createDirectory(const std::u16string& path);

// Entries of folder matching "*<suffix>" (letter case not counting): plain files by name,
// folders as "[name]"; no hidden or system entries; sorted. Throws OsError when the folder
// cannot be read.
std::vector<std::u16string> listEntries(const std::u16string& folder, std::u16string_view suffix);

// Whether two paths name the same file by the file system's rule for letter case: exact on
// POSIX, case-insensitive on Windows.
bool sameFileName(std::u16string_view a, std::u16string_view b);

// Sort order of the listing: letter case does not count, ties broken by code unit.
bool listingLess(const std::u16string& a, const std::u16string& b);

}  // namespace platform
