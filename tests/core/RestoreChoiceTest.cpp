/*
 * Plays button presses against scripted dialogs and checks what RestoreChoice makes of them. A
 * table row gives the command-line source, the steps and the expected end; the parameterised test
 * queues the dialog answers, calls create, replays the steps and compares. RestoreChoice works on
 * the RestoreState handed to it, so the tests look at that state as well as at its labels. Further
 * tests cover where dialogs start, the caption, the order of work inside create, sources that have
 * vanished and a folder given on the command line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>

#include "platform/Paths.h"
#include "restore/RestoreChoice.h"

namespace {

using platform::kSeparator;
// The paths below are put together from this separator, so the same expectations hold on each
// platform. Constants of one file are initialised from top to bottom, so this one has to stay
// above those that use it.
const std::u16string S(1, kSeparator);
const std::u16string kLogRoot = u"srv:" + S + u"data" + S;  // logical root as the server names it
const std::u16string kFirma = S + u"zal" + S + u"firma.gbk";
const std::u16string kBase = S + u"zal" + S + u"base.gbk";
const std::u16string kFolder = S + u"zalohy";
const std::u16string kOtherFolder = S + u"jine";
// Not a path but a mark: as the answer of a step it says that no dialog may open. An empty
// optional cannot say that, because it already means a cancelled dialog.
const std::u16string kNoLabel = u"<no label>";

// With no name, the data folder itself (one separator).
std::u16string target(const std::u16string& soubor) {
    // target(u"firma") is the logical root, then data, a separator, firma and a separator. Without
    // the special case an empty name would give two separators at the end.
    return soubor.empty() ? kLogRoot + u"data" + S : kLogRoot + u"data" + S + soubor + S;
}

// Answers the file and folder dialogs from a script; nullopt is a cancel.
class ScriptedDialogs : public restore::SourceDialogs {
public:
    // One queue serves both kinds of dialog, so answers must stand in the order in which the
    // dialogs open, whichever kind each one is.
    std::deque<std::optional<std::u16string>> answers;
    // What each dialog was opened with, in order. The two sizes added together also tell how many
    // dialogs were shown, cancelled ones included.
    std::vector<std::u16string> fileDialogStartedWith, folderDialogStartedWith;

    std::optional<std::u16string> chooseFile(const std::u16string& current) override {
        fileDialogStartedWith.push_back(current);
        return next();
    }
    std::optional<std::u16string> chooseFolder(const std::u16string& current) override {
        folderDialogStartedWith.push_back(current);
        return next();
    }
    // Every path is there but these.
    std::vector<std::u16string> missing;
    // The flag is not looked at: a path counts as present, be it a file or a folder, unless it is
    // listed in missing exactly as written. This is also why the table can use paths that are not
    // on the disk.
    bool sourceExists(const std::u16string& path, bool) const override {
        return std::find(missing.begin(), missing.end(), path) == missing.end();
    }

private:
    std::optional<std::u16string> next() {
        // Reports the surprise dialog as a failure but lets the test run on. The check below then
        // answers with a cancel, since front() on an empty deque is undefined.
        EXPECT_FALSE(answers.empty()) << "a dialog was shown that the script did not expect";
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

enum class Event { File, Folder, Activate };
struct Step {
    Event event;
    // An empty optional is a cancel for File and Folder, and kNoLabel means no dialog. For
    // Activate the value is ignored.
    std::optional<std::u16string> answer;  // for File and Folder, when a dialog is expected
};

struct ChoiceCase {
    // Becomes part of the test's name, so googletest needs it to be unique in the table and made
    // of letters, digits and underscores.
    const char* name;
    std::u16string parCesta;
    std::vector<Step> steps;
    // The mode: 0 while nothing can be confirmed, 1 for a backup file, 2 for a folder of backups.
    // The test derives the expected OK button from it.
    int jeden;
    // Soubor comes from the file name by dropping its last four characters, whatever they are:
    // firma.gbk and firma.txt both give firma, a bare firma gives f, and abcd or a.gb leave
    // nothing. The target label follows from Soubor.
    std::u16string sourceLabel, targetLabel, Soubor;
    int dialogsShown;
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, FollowsTheChoosingStates) {
    const ChoiceCase& c = GetParam();
    app::RestoreState state;
    ScriptedDialogs dialogs;
    for (const Step& s : c.steps) {
        // Only steps that open a dialog may queue an answer; one too many would shift the answers
        // of the steps after it. A cancel is an empty optional, which differs from kNoLabel, so it
        // is queued like a path.
        if (s.event != Event::Activate && s.answer != std::optional<std::u16string>(kNoLabel)) {
            dialogs.answers.push_back(s.answer);
        }
    }
    restore::RestoreChoice choice(state, dialogs);
    // The callback plays the part of loading the settings. Without the logical root set here the
    // target labels could not match target().
    choice.create(c.parCesta, [](app::RestoreState& s) {
        s.GlLogCestaData = kLogRoot;
        s.GlFyzCestaData = u"phys" + S;
    });
    for (const Step& s : c.steps) {
        switch (s.event) {
            case Event::File:
                choice.fileButton();
                break;
            case Event::Folder:
                choice.folderButton();
                break;
            case Event::Activate:
                // A later activation must not undo a choice: activateRunsOnce activates before and
                // after choosing a file and expects the file to stay.
                choice.activate();
                break;
        }
    }
    EXPECT_EQ(state.jeden, c.jeden);
    // Nothing is listed as missing in these cases, so the mode alone decides whether OK is
    // enabled.
    EXPECT_EQ(choice.okEnabled(), c.jeden != 0);
    EXPECT_EQ(choice.sourceLabel(), c.sourceLabel);
    EXPECT_EQ(choice.targetLabel(), c.targetLabel);
    EXPECT_EQ(state.Soubor, c.Soubor);
    EXPECT_EQ(static_cast<int>(dialogs.fileDialogStartedWith.size() +
                               dialogs.folderDialogStartedWith.size()),
              c.dialogsShown);
    // A leftover answer means that a button did not open the dialog it should have, which the
    // labels alone might not show.
    EXPECT_TRUE(dialogs.answers.empty()) << "the script expected more dialogs";
}

// A File step whose answer is kNoLabel expects no dialog at all (command-line source).
const Step kFileNoDialog{Event::File, kNoLabel};

// The rows turn on a few rules. A cancel brings back the last confirmed choice of the same kind;
// if there was none, the mode stays but the source label is emptied. Choosing a folder keeps the
// name from an earlier file, so the target still ends in firma while the mode is 2. A name too
// short to cut empties Soubor yet leaves the mode as it was, 0 or 1. With a source from the
// command line the file button applies that source and opens no dialog.
INSTANTIATE_TEST_SUITE_P(
    Events, Choice,
    ::testing::Values(
        ChoiceCase{"nothingChosen", u"", {{Event::Activate, {}}}, 0, u"", u"", u"", 0},
        ChoiceCase{"commandLineSource",
                   kFirma,
                   {{Event::Activate, {}}},
                   1,
                   kFirma,
                   target(u"firma"),
                   u"firma",
                   0},
        ChoiceCase{"commandLineShortName",
                   S + u"zal" + S + u"abcd",
                   {{Event::Activate, {}}},
                   0,
                   S + u"zal" + S + u"abcd",
                   target(u""),
                   u"",
                   0},
        ChoiceCase{"commandLineTrailingSeparator",
                   S + u"zal" + S,
                   {{Event::Activate, {}}},
                   0,
                   S + u"zal" + S,
                   target(u""),
                   u"",
                   0},
        ChoiceCase{"commandLineShortNameFileButtonShowsNoDialog",
                   S + u"zal" + S + u"abcd",
                   {kFileNoDialog},
                   0,
                   S + u"zal" + S + u"abcd",
                   target(u""),
                   u"",
                   0},
        ChoiceCase{"commandLineShortNameFolderArms",
                   S + u"zal" + S + u"abcd",
                   {{Event::Folder, kFolder}},
                   2,
                   kFolder,
                   target(u""),
                   u"",
                   1},
        ChoiceCase{"commandLineFileButtonAfterFolderSwitchesBack",
                   kFirma,
                   {{Event::Folder, kFolder}, kFileNoDialog},
                   1,
                   kFirma,
                   target(u"firma"),
                   u"firma",
                   1},
        ChoiceCase{"fileConfirmed",
                   u"",
                   {{Event::Activate, {}}, {Event::File, kBase}},
                   1,
                   kBase,
                   target(u"base"),
                   u"base",
                   1},
        ChoiceCase{"fileCancelledBeforeAnyConfirmed",
                   u"",
                   {{Event::File, std::nullopt}},
                   0,
                   u"",
                   target(u""),
                   u"",
                   1},
        ChoiceCase{"fileCancelledAfterFolderKeepsFolderMode",
                   u"",
                   {{Event::Folder, kFolder}, {Event::File, std::nullopt}},
                   2,
                   u"",
                   target(u""),
                   u"",
                   2},
        ChoiceCase{"fileCancelledAfterConfirmedReappliesIt",
                   u"",
                   {{Event::File, kFirma}, {Event::Folder, kFolder}, {Event::File, std::nullopt}},
                   1,
                   kFirma,
                   target(u"firma"),
                   u"firma",
                   3},
        ChoiceCase{
            "folderConfirmed", u"", {{Event::Folder, kFolder}}, 2, kFolder, target(u""), u"", 1},
        ChoiceCase{"folderKeepsNameOfEarlierFile",
                   u"",
                   {{Event::File, kFirma}, {Event::Folder, kFolder}},
                   2,
                   kFolder,
                   target(u"firma"),
                   u"firma",
                   2},
        ChoiceCase{"folderCancelledBeforeAnyConfirmedKeepsFileMode",
                   u"",
                   {{Event::File, kFirma}, {Event::Folder, std::nullopt}},
                   1,
                   u"",
                   target(u"firma"),
                   u"firma",
                   2},
        ChoiceCase{"folderCancelledAfterConfirmedReappliesIt",
                   u"",
                   {{Event::Folder, kFolder}, {Event::File, kFirma}, {Event::Folder, std::nullopt}},
                   2,
                   kFolder,
                   target(u"firma"),
                   u"firma",
                   3},
        ChoiceCase{"laterFolderReplacesEarlier",
                   u"",
                   {{Event::Folder, kFolder}, {Event::Folder, kOtherFolder}},
                   2,
                   kOtherFolder,
                   target(u""),
                   u"",
                   2},
        ChoiceCase{"extensionNotLookedAt",
                   u"",
                   {{Event::File, S + u"x" + S + u"firma.txt"}},
                   1,
                   S + u"x" + S + u"firma.txt",
                   target(u"firma"),
                   u"firma",
                   1},
        ChoiceCase{"noExtensionArms",
                   u"",
                   {{Event::File, S + u"x" + S + u"firma"}},
                   1,
                   S + u"x" + S + u"firma",
                   target(u"f"),
                   u"f",
                   1},
        ChoiceCase{"shortNameKeepsState",
                   u"",
                   {{Event::File, kFirma}, {Event::File, S + u"x" + S + u"a.gb"}},
                   1,
                   S + u"x" + S + u"a.gb",
                   target(u""),
                   u"",
                   2},
        ChoiceCase{"activateRunsOnce",
                   u"",
                   {{Event::Activate, {}}, {Event::File, kFirma}, {Event::Activate, {}}},
                   1,
                   kFirma,
                   target(u"firma"),
                   u"firma",
                   1}),
    [](const auto& p) { return std::string(p.param.name); });

// Files and folders are remembered apart: the first folder dialog starts empty although a file was
// already confirmed. The second dialog of each kind is cancelled, as only its starting value
// matters here.
TEST(ChoiceDialogs, StartWithTheLastConfirmedChoice) {
    app::RestoreState state;
    ScriptedDialogs dialogs;
    dialogs.answers = {kFirma, std::nullopt, kFolder, std::nullopt};
    restore::RestoreChoice choice(state, dialogs);
    // An empty callback is allowed: create then runs without loading settings.
    choice.create(u"", {});
    choice.fileButton();
    choice.fileButton();
    choice.folderButton();
    choice.folderButton();
    EXPECT_EQ(dialogs.fileDialogStartedWith, (std::vector<std::u16string>{u"", kFirma}));
    EXPECT_EQ(dialogs.folderDialogStartedWith, (std::vector<std::u16string>{u"", kFolder}));
}

TEST(ChoiceCreate, CaptionEndsWithBlankWithoutCommandLine) {
    app::RestoreState state;
    ScriptedDialogs dialogs;
    restore::RestoreChoice choice(state, dialogs);
    choice.create(u"", {});
    EXPECT_EQ(choice.caption(), u"Obnova databáze ");
    // A second create on the same object replaces the caption instead of adding to it.
    choice.create(kFirma, {});
    EXPECT_EQ(choice.caption(), u"Obnova databáze " + kFirma);
}

TEST(ChoiceCreate, SettingsAreLoadedBeforeTheCommandLineSourceIsAnalysed) {
    app::RestoreState state;
    ScriptedDialogs dialogs;
    restore::RestoreChoice choice(state, dialogs);
    // Shows that the callback ran at all; if it were skipped, the expectations inside it would
    // pass unnoticed.
    bool loaded = false;
    choice.create(kFirma, [&](app::RestoreState& s) {
        EXPECT_EQ(s.ParCesta, kFirma);
        // Still empty here: the command-line path is already in the state, but the name is cut
        // from it only after the settings are in.
        EXPECT_EQ(s.Soubor, u"");
        s.GlLogCestaData = kLogRoot;
        loaded = true;
    });
    EXPECT_TRUE(loaded);
    // Holds the root that the callback set, which a label built before loading would lack.
    EXPECT_EQ(choice.targetLabel(), target(u"firma"));
}

}  // namespace

namespace {

// A backup or a folder that is not there (named on the command line, or moved since it was
// chosen) cannot be confirmed: the dialog says so before anything is done.
TEST(ChoiceConfirm, SourceThatIsNotThereCannotBeConfirmed) {
    struct Case {
        const char* name;
        std::u16string parCesta;
        bool folder;
        std::u16string problem;
    };
    for (const Case& c : {Case{"backup", kFirma, false, u"Archivační soubor neexistuje"},
                          Case{"folder", u"", true, u"Složka se zálohami neexistuje"}}) {
        SCOPED_TRACE(c.name);
        app::RestoreState state;
        ScriptedDialogs dialogs;
        // Two answers, because the folder button is pressed twice: once while the folder is there
        // and once after it has gone.
        if (c.folder) dialogs.answers = {kFolder, kFolder};
        restore::RestoreChoice choice(state, dialogs);
        choice.create(c.parCesta, {});
        if (c.folder) choice.folderButton();
        EXPECT_TRUE(choice.okEnabled());
        EXPECT_EQ(choice.problem(), u"");
        // The source vanishes only after it was accepted. In the backup case no button is pressed
        // after this, so okEnabled and problem have to reflect the present state and not what
        // create found.
        dialogs.missing = {c.folder ? kFolder : kFirma};
        if (c.folder) choice.folderButton();
        // The mode is still set, but a missing source alone is enough to disable OK.
        EXPECT_FALSE(choice.okEnabled());
        EXPECT_EQ(choice.problem(), c.problem);
    }
}

}  // namespace

namespace {

// A folder named on the command line (dropped on the program or its shortcut) is the folder
// mode, shown as if chosen with the chooser, its name in the caption; never a backup whose name
// loses its last four letters.
TEST(ChoiceCreate, FolderOnTheCommandLineIsTheFolderMode) {
    // The clock value in the name keeps the folders of separate runs apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("obnova slozka " +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The folder has to exist on the disk: ScriptedDialogs says yes to each path it is asked about
    // here and cannot tell a folder from a file.
    std::filesystem::create_directories(folder);
    const std::u16string path = folder.u16string();
    app::RestoreState state;
    ScriptedDialogs dialogs;
    restore::RestoreChoice choice(state, dialogs);
    choice.create(path, [](app::RestoreState& s) {
        s.GlLogCestaData = kLogRoot;
        s.GlFyzCestaData = u"phys" + S;
    });
    EXPECT_EQ(state.jeden, app::kFolder);
    EXPECT_EQ(state.Adresar, path);
    EXPECT_EQ(choice.sourceLabel(), path);
    // The folder's own name must not reach the target, which stays the plain data folder as after
    // the chooser.
    EXPECT_EQ(choice.targetLabel(), target(u""));
    EXPECT_EQ(choice.caption(), u"Obnova databáze " + path);
    EXPECT_TRUE(state.Soubor.empty());
    // The folder button starts where it is.
    dialogs.answers.push_back(std::nullopt);
    choice.folderButton();
    // An ASSERT, since the next line reads the first element and must not run on an empty vector.
    ASSERT_EQ(dialogs.folderDialogStartedWith.size(), 1u);
    EXPECT_EQ(dialogs.folderDialogStartedWith[0], path);
    std::filesystem::remove_all(folder);
}

}  // namespace
