// Any bytes at a record file's name (a journal beside a database, which other operators may
// write): the entries read from them are whole, and each one, written again, reads back the same;
// a journal entry made of one reads back as itself.
#include <string_view>

#include "FuzzSupport.h"
#include "restore/records/Journal.h"
#include "restore/records/RecordFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const restore::RecordEntry& entry : restore::decodeRecords(bytes)) {
        const std::string line = restore::encodeRecordLine(entry);
        FUZZ_CHECK(!line.empty() && line.front() == '\n');
        FUZZ_CHECK(line.find('\n', 1) == std::string::npos);
        const auto again = restore::decodeRecordLine(std::string_view(line).substr(1));
        FUZZ_CHECK(again && *again == entry);
        if (const auto journal = restore::journalEntryOf(entry)) {
            FUZZ_CHECK(restore::journalEntryOf(restore::journalRecord(*journal)) == journal);
        }
    }
    return 0;
}
