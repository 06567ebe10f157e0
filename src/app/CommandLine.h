#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Splits a raw Windows command line: arguments are separated by runs of characters with codes 1
// to 32; double quotes group characters (blanks included) and are removed. Backslashes are
// ordinary characters.
std::vector<std::u16string> splitCommandLine(std::u16string_view raw);

// The last argument after argument 0 (the program), or empty when there is none, or when it
// equals the program file's full path exactly or `isTheProgram` says it names the program file
// (another letter case, a short name, ".\" or "..\", forward slashes: the same file).
std::u16string parCestaFrom(const std::vector<std::u16string>& arguments,
                            const std::u16string& programFilePath,
                            const std::function<bool(const std::u16string&)>& isTheProgram = {});

// Whether a path leads to this program's own file.
bool namesThisProgram(const std::u16string& path);

// The arguments of this process: the platform's raw command line split as above where there is
// one (Windows), else argv as the system handed it over.
std::vector<std::u16string> processArguments(int argc, const char* const* argv);

}  // namespace app
