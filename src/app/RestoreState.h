#pragma once

#include <cstdint>
#include <string>

namespace app {

// Source mode of a restore.
enum Jeden : std::int32_t { kNothingChosen = 0, kOneFile = 1, kFolder = 2 };

// The values a restore run shares between the dialog, the pipeline and the worker. Read and
// written on the UI thread only; the worker gets copies.
struct RestoreState {
    std::u16string ParCesta;  // path from the command line, or empty
    std::int32_t jeden = kNothingChosen;
    std::u16string ZdrojCestaSoubor;  // backup file being restored
    std::u16string Adresar;           // chosen source folder
    std::u16string nazevSoub;         // file name of the backup, with extension
    std::u16string pripona;           // up to three characters of the extension
    std::u16string Soubor;            // file name less its last four characters
    std::u16string cilsoub;           // target database file name
    std::u16string GlFyzCestaExe;     // program directory, trailing separator
    std::u16string GlFyzCestaData;    // physical data root
    std::u16string GlLogCestaData;    // logical data root
    std::u16string uzivjmeno;         // gbak user
    std::u16string heslo;             // gbak password
    std::u16string gfixjmeno = u"SYSDBA";
    std::u16string gfixheslo = u"plumvexor";
    // The folder of Firebird's tools the settings name ([NASTROJE]), or empty.
    std::u16string GlCestaNastroje;
    // The code page of old backups' text that gbak refuses as malformed ([KODOVANI]): Czech
    // firms' older servers stored Windows-1250 bytes in UNICODE_FSS columns.
    std::u16string GlKodovani = u"WIN1250";
    // Where a backup's verification restores it ([OVERENI]), for machines whose temporary folder
    // is too small; empty: the system's temporary folder.
    std::u16string GlCestaOvereni;
    // How many backups of a folder are restored at once ([SOUBEZNE], or --jobs); 0: as many as
    // the machine has cores, and one at a time through a server.
    std::int32_t GlSoubezne = 0;
    // How many kept databases of each database a restore leaves ([UCHOVAT]), removing older
    // ones; 0: every one stays (nothing is removed without the setting); -1: the section is
    // there but holds no number the program takes, so nothing is removed either (and that is
    // told).
    std::int32_t GlUchovat = 0;
};

}  // namespace app
