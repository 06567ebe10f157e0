// What a file's first bytes say it is, and which gbak reads which backup format.
#include <gtest/gtest.h>

#include <string>

#include "restore/verdict/BackupFile.h"

namespace {

using restore::FileKind;
using restore::GbakVersion;

// The record gbak 3 writes first (format 10), and what follows it.
const std::string kGbak3("\x00\x02\x04\x0a\x00\x00\x00\x04\x04\x01\x00\x00\x00\x05\x04\x01", 16);

std::string withByte(std::string bytes, size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

std::string withFormat(char format) { return withByte(kGbak3, 3, format); }

// The header page of a database made by Firebird 3 (page size 8192, on-disk structure 12).
const std::string kDatabase("\x01\x00\x00\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                            "\x00\x20\x0c\x80\x03\x00\x00\x00",
                            24);

struct StartCase {
    const char* name;
    std::string bytes;
    FileKind kind;
    int format;
    std::u16string packer;
};

class FileStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(FileStart, IsToldByItsFirstBytes) {
    const StartCase& c = GetParam();
    const restore::FileStart start = restore::recogniseFileStart(c.bytes);
    EXPECT_EQ(start.kind, c.kind);
    EXPECT_EQ(start.backupFormat, c.format);
    EXPECT_EQ(start.packer, c.packer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileStart,
    ::testing::Values(
        StartCase{"firebird3", kGbak3, FileKind::GbakBackup, 10, u""},
        StartCase{"firebird4", withFormat('\x0b'), FileKind::GbakBackup, 11, u""},
        StartCase{"firebird25", withFormat('\x09'), FileKind::GbakBackup, 9, u""},
        // A format nobody knows yet is still gbak's: its own judge.
        StartCase{"unknownFormat", withFormat('\x0d'), FileKind::GbakBackup, 13, u""},
        // Non-transportable, or anything else after the first record, changes nothing.
        StartCase{"onlyTheFirstRecord", kGbak3.substr(0, 7), FileKind::GbakBackup, 10, u""},
        StartCase{"zip", std::string("PK\x03\x04\x14\x00", 6), FileKind::Packed, 0, u"ZIP"},
        StartCase{"emptyZip", std::string("PK\x05\x06", 4), FileKind::Packed, 0, u"ZIP"},
        StartCase{"gzip", std::string("\x1f\x8b\x08\x00", 4), FileKind::Packed, 0, u"gzip"},
        StartCase{"7z", std::string("7z\xbc\xaf\x27\x1c\x00\x04", 8), FileKind::Packed, 0, u"7z"},
        StartCase{"rar", std::string("Rar!\x1a\x07\x01\x00", 8), FileKind::Packed, 0, u"RAR"},
        StartCase{"xz", std::string("\xfd" "7zXZ\x00", 6), FileKind::Packed, 0, u"xz"},
        StartCase{"database", kDatabase, FileKind::FirebirdDatabase, 0, u""},
        StartCase{"empty", "", FileKind::Empty, 0, u""},
        StartCase{"text", "Tohle není záloha.", FileKind::Other, 0, u""},
        // One byte wrong in the first record: not gbak's.
        StartCase{"almostABackup", std::string("\x00\x02\x04\x0a\x00\x01\x00", 7), FileKind::Other,
                  0, u""},
        StartCase{"cutHeader", std::string("\x00\x02\x04\x0a", 4), FileKind::Other, 0, u""},
        // A page of another type with a plausible size is no database header.
        StartCase{"notAHeaderPage", withByte(kDatabase, 0, '\x05'), FileKind::Other, 0, u""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(GbakVersion, ReadFromWhatGbakSaysFirst) {
    const std::pair<std::u16string, std::optional<GbakVersion>> cases[] = {
        {u"gbak:gbak version LI-V3.0.11.33637 Firebird 3.0\ngbak: ERROR:requires both input and "
         u"output filenames\n",
         GbakVersion{3, 0}},
        {u"gbak:gbak version WI-V2.5.9.27139 Firebird 2.5\n", GbakVersion{2, 5}},
        {u"gbak:gbak version WI-V5.0.1.1469 Firebird 5.0 f9d7f0e\n", GbakVersion{5, 0}},
        {u"gbak:gbak version LI-T6.0.0.123 Firebird 6.0 Initial\n", std::nullopt},
        {u"gbak: ERROR:unavailable database\n", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& [output, version] : cases) {
        EXPECT_EQ(restore::parseGbakVersion(output), version);
    }
}

// A backup is refused only where the table knows both its format and the gbak: never what gbak
// could have read.
TEST(BackupFormat, RefusedOnlyWhereCertainlyTooNew) {
    struct Case {
        int format;
        std::optional<GbakVersion> gbak;
        bool tooNew;
    };
    for (const Case& c : {Case{11, GbakVersion{3, 0}, true}, Case{10, GbakVersion{3, 0}, false},
                          Case{6, GbakVersion{3, 0}, false}, Case{11, GbakVersion{4, 0}, false},
                          Case{11, GbakVersion{5, 0}, false}, Case{10, GbakVersion{2, 5}, true},
                          Case{9, GbakVersion{2, 5}, false},
                          // Not known: gbak judges.
                          Case{12, GbakVersion{5, 0}, false}, Case{11, GbakVersion{6, 0}, false},
                          Case{11, std::nullopt, false}}) {
        SCOPED_TRACE(std::to_string(c.format));
        EXPECT_EQ(restore::formatTooNewFor(c.format, c.gbak), c.tooNew);
    }
    EXPECT_EQ(restore::firebirdWritingFormat(11), u"Firebird 4.0 nebo 5.0");
    EXPECT_EQ(restore::firebirdWritingFormat(10), u"Firebird 3.0");
    EXPECT_EQ(restore::firebirdWritingFormat(6), u"Firebird 1.0 nebo 1.5");
    EXPECT_EQ(restore::firebirdWritingFormat(12), std::nullopt);
    EXPECT_EQ(restore::versionText(GbakVersion{2, 5}), u"2.5");
}

}  // namespace
