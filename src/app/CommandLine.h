#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// Splits a raw Windows command line: arguments are separated by runs of characters with codes 1
// to 32; double quotes group characters (blanks included) and are removed. Backslashes are
// ordinary characters.
std::vector<std::u16string> splitCommandLine(std::u16string_view raw);

// The last argument (argument 0 being the program), or empty when it equals the program file's
// full path exactly, as it does when there are no arguments.
std::u16string parCestaFrom(const std::vector<std::u16string>& arguments,
                            const std::u16string& programFilePath);

// The arguments of this process: the platform's raw command line split as above where there is
// one (Windows), else argv as the system handed it over.
std::vector<std::u16string> processArguments(int argc, const char* const* argv);

}  // namespace app
