#pragma once

#include <string_view>

namespace restore {

// The steps of one backup's restore (and of an undo, which begins at Hold and puts a kept
// database in place), in their order. Up to the replace a stop costs nothing: what this backup
// made goes and the database stays as it was. From the replace on, the step in hand finishes and
// the later ones do what they must (gfix is ended, the journal is written), so that the notice
// can say truthfully where the databases are.
enum class Step {
    Check,            // the backup, its name, the tools: nothing touched
    Room,             // room for the restored database
    Hold,             // the folder, the lock, what interrupted runs left, nobody in the database
    Restore,          // gbak into a folder of this run's own beside the database
    Verdict,          // gbak's status, its words and the restored file agree
    Probe,            // the last check: the database held from here through the replace
    SafetyCopy,       // the database as it is, a second name for it
    Replace,          // the incoming file takes the database's name
    StoreSafetyCopy,  // the second name becomes a kept database
    Online,           // gfix where the database is shut down
    Record,           // the journal
    Validate,         // a verification: Firebird's own validation of the restored file
    Count,            // a verification: the records of every table counted in it
    Report,           // a verification: what it found, kept for the next restore
};

// The step's name as the code spells it ("StoreSafetyCopy"), for whoever names a step from
// outside (a test that stops the run there).
constexpr std::string_view stepName(Step step) {
    switch (step) {
        case Step::Check: return "Check";
        case Step::Room: return "Room";
        case Step::Hold: return "Hold";
        case Step::Restore: return "Restore";
        case Step::Verdict: return "Verdict";
        case Step::Probe: return "Probe";
        case Step::SafetyCopy: return "SafetyCopy";
        case Step::Replace: return "Replace";
        case Step::StoreSafetyCopy: return "StoreSafetyCopy";
        case Step::Online: return "Online";
        case Step::Record: return "Record";
        case Step::Validate: return "Validate";
        case Step::Count: return "Count";
        case Step::Report: return "Report";
    }
    return {};
}

}  // namespace restore
