// Any Windows command line: split by the program's rule, and the split survives being written
// back with quotes and split again.
#include "FuzzSupport.h"
#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string raw = utf16From(data, size);
    const std::vector<std::u16string> arguments = app::splitCommandLine(raw);
    std::size_t characters = 0;
    std::u16string rejoined;
    for (const std::u16string& argument : arguments) {
        FUZZ_CHECK(argument.find(u'"') == std::u16string::npos);
        characters += argument.size();
        rejoined += u" \"" + argument + u"\"";
    }
    FUZZ_CHECK(characters <= raw.size());
    FUZZ_CHECK(app::splitCommandLine(rejoined) == arguments);
    const std::u16string parCesta = app::parCestaFrom(arguments, u"C:\\obnova\\obnova.exe");
    FUZZ_CHECK(parCesta.empty() || parCesta == arguments.back());
    return 0;
}
