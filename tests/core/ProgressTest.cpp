#include <gtest/gtest.h>

#include "restore/RestoreProgress.h"

namespace {

using restore::ProgressSnapshot;
using restore::RestorePhase;
using restore::RestoreProgress;

// The phase as gbak -v tells it, only ever forward, and the indexes counted; its lines may come
// in any pieces.
TEST(RestoreProgress, PhaseFollowsGbaksLinesInAnyPieces) {
    RestoreProgress progress(nullptr, u"Firma.gbk", 1000, 0);
    EXPECT_EQ(progress.snapshot(0).phase, RestorePhase::Starting);
    progress.heard("gbak:opened file Firma.gbk\ngbak:restoring data for ta");
    EXPECT_EQ(progress.snapshot(0).phase, RestorePhase::Starting);
    progress.heard("ble FIRMA\r\ngbak:   10000 records restored\n");
    EXPECT_EQ(progress.snapshot(0).phase, RestorePhase::Data);
    progress.heard("gbak:creating indexes\ngbak:    activating and creating deferred index A\n"
                   "gbak:    activating and creating deferred index B\n");
    EXPECT_EQ(progress.snapshot(0).phase, RestorePhase::Indexes);
    EXPECT_EQ(progress.snapshot(0).indexes, 2);
    // A second table after the indexes would not take the phase back.
    progress.heard("gbak:restoring data for table OTHER\n");
    EXPECT_EQ(progress.snapshot(0).phase, RestorePhase::Indexes);
    progress.heard("gbak:finishing, closing, and going home\n");
    EXPECT_EQ(progress.snapshot(0).phase, RestorePhase::Finishing);
}

// The part read and the time left, as the status line and the caption say them: an estimate
// only once 5 % has been read over 5 s of reading, at the pace since the reading was first seen;
// none once the data is read.
TEST(RestoreProgress, LineAndCaptionSayWhatIsKnown) {
    struct Case {
        const char* gbakSaid;
        std::uint64_t read;  // of 1000 bytes
        std::int64_t atMs;
        std::u16string line;
        std::u16string caption;
        // An earlier sample: 10 bytes read at 1 s, unless told otherwise.
        std::uint64_t readBefore = 10;
        std::int64_t beforeMs = 1000;
    };
    const Case cases[] = {
        {"", 0, 3000, u"Připravuji obnovu · uplynulo 0:03", u"Obnova dat"},
        {"gbak:restoring data for table FIRMA\n", 0, 4000, u"Načítám data · uplynulo 0:04",
         u"Obnova dat"},
        {"gbak:restoring data for table FIRMA\n", 40, 4000,
         u"Načítám data: 4 % · uplynulo 0:04", u"Obnova dat – 4 %"},
        {"gbak:restoring data for table FIRMA\n", 100, 4000,
         u"Načítám data: 10 % · uplynulo 0:04", u"Obnova dat – 10 %"},
        // 90 bytes in 5 s, 900 to go.
        {"gbak:restoring data for table FIRMA\n", 100, 6000,
         u"Načítám data: 10 % · uplynulo 0:06 · zbývá asi 50 s", u"Obnova dat – 10 %"},
        {"gbak:restoring data for table FIRMA\n", 500, 6000,
         u"Načítám data: 50 % · uplynulo 0:06 · zbývá pár sekund", u"Obnova dat – 50 %"},
        {"gbak:restoring data for table FIRMA\n", 250, 10000,
         u"Načítám data: 25 % · uplynulo 0:10 · zbývá asi 30 s", u"Obnova dat – 25 %"},
        // The pace since the reading began, not since gbak started: 100 bytes in 6 s.
        {"gbak:restoring data for table FIRMA\n", 200, 10000,
         u"Načítám data: 20 % · uplynulo 0:10 · zbývá asi 50 s", u"Obnova dat – 20 %", 100, 4000},
        // Under 5 s of reading: no estimate yet.
        {"gbak:restoring data for table FIRMA\n", 200, 8000,
         u"Načítám data: 20 % · uplynulo 0:08", u"Obnova dat – 20 %", 100, 4000},
        {"gbak:restoring data for table FIRMA\n", 10, 3725000,
         u"Načítám data: 1 % · uplynulo 1:02:05", u"Obnova dat – 1 %"},
        {"gbak:restoring data for table FIRMA\n", 200, 3600000,
         u"Načítám data: 20 % · uplynulo 1:00:00 · zbývá asi 4 h 13 min", u"Obnova dat – 20 %"},
        {"gbak:restoring data for table FIRMA\n", 1000, 60000,
         u"Načítám data: 100 % · uplynulo 1:00", u"Obnova dat – 100 %"},
        {"gbak:    activating and creating deferred index A\n", 1000, 70000,
         u"Vytvářím indexy (1) · uplynulo 1:10", u"Obnova dat"},
        {"gbak:finishing, closing, and going home\n", 1000, 80000,
         u"Dokončuji obnovu · uplynulo 1:20", u"Obnova dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atMs);
        RestoreProgress progress(nullptr, u"Firma.gbk", 1000, 0);
        progress.heard(c.gbakSaid);
        if (c.read > 0 && c.beforeMs < c.atMs) progress.setRead(c.readBefore, c.beforeMs);
        if (c.read > 0) progress.setRead(c.read, c.atMs);
        const ProgressSnapshot snapshot = progress.snapshot(c.atMs);
        EXPECT_EQ(restore::progressLine(snapshot), c.line);
        EXPECT_EQ(restore::progressCaption(u"Obnova dat", snapshot), c.caption);
    }
}

TEST(RestoreProgress, ReportsOfProgressAreToldFromWhatWentWrong) {
    for (const std::u16string_view line :
         {u"gbak:opened file /z/Firma.gbk", u"gbak:restoring data for table FIRMA",
          u"gbak:   10000 records restored", u"gbak:creating indexes",
          u"gbak:    activating and creating deferred index IX", u"gbak:finishing, closing, and going home"}) {
        EXPECT_TRUE(restore::isProgressLine(line));
    }
    for (const std::u16string_view line :
         {u"gbak: ERROR:Unexpected I/O error while reading from backup file",
          u"gbak:cannot commit index IX_JM", u"gbak:Exiting before completion due to errors",
          u"Segmentation fault", u""}) {
        EXPECT_FALSE(restore::isProgressLine(line));
    }
}

}  // namespace
