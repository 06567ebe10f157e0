/*
 * Runs the platform file functions against real entries in a temporary folder and checks both the
 * returned value and what is left on disk. Most tests follow one pattern: put entries under root_,
 * call the function by full path, then read the folder again, because a refused call must also
 * leave existing files as they were. Operations such as linkOrCopy and replaceFile answer 0 for
 * success and a nonzero code otherwise, while listEntries throws. Locks and holds are released
 * when their objects go out of scope, so the inner blocks in the tests decide when a release
 * happens. Cases that depend on links, FIFOs, permissions or sharing modes are compiled for one
 * platform only.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TempFolder.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/OsError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Adds nothing to TempFolder except the suite's name. The tests count and list the entries of
// root_, so they rely on starting with an empty folder.
class Files : public TempFolder {};

// The folder carries a .gdb name as well, so the answer has to come from the kind of entry and not
// from its extension.
TEST_F(Files, ExistenceIsForFilesOnly) {
    writeFile(u"talux.gdb", "x");
    std::filesystem::create_directory(root_ / u"slozka.gdb");
    EXPECT_TRUE(platform::fileExists(path(u"talux.gdb")));
    EXPECT_FALSE(platform::fileExists(path(u"slozka.gdb")));
    EXPECT_FALSE(platform::fileExists(path(u"neni.gdb")));
}

#ifndef _WIN32
TEST_F(Files, ExistenceFollowsLinks) {
    writeFile(u"talux.gdb", "x");
    std::filesystem::create_symlink(root_ / u"talux.gdb", root_ / u"odkaz.gdb");
    // The target neni.gdb is never made; a symbolic link can be created without one. fileExists
    // looks at what the link leads to, so this name counts as absent although an entry stands
    // there.
    std::filesystem::create_symlink(root_ / u"neni.gdb", root_ / u"mrtvy.gdb");
    EXPECT_TRUE(platform::fileExists(path(u"odkaz.gdb")));
    EXPECT_FALSE(platform::fileExists(path(u"mrtvy.gdb")));
}
#endif

TEST_F(Files, SecondNameIsTheSameFileAndNeverReplacesAnything) {
    writeFile(u"talux.gdb", "current database");
    // 0 means the second name was made. The later calls check the two refusals: a target that is
    // already taken, and a source that does not exist.
    EXPECT_EQ(platform::linkOrCopy(path(u"talux.gdb"), path(u"zaltalux.gdb")), 0);
    EXPECT_EQ(readFile(u"zaltalux.gdb"), "current database");
    // A link, where the file system takes one: the old file itself lives on under the name.
    EXPECT_EQ(platform::fileIdentity(path(u"zaltalux.gdb")),
              platform::fileIdentity(path(u"talux.gdb")));
    // The target already exists, so the call must fail and keep its content. A plain copy that
    // overwrites would destroy the older safety copy here.
    writeFile(u"jiny.gdb", "older copy");
    EXPECT_NE(platform::linkOrCopy(path(u"talux.gdb"), path(u"jiny.gdb")), 0);
    EXPECT_EQ(readFile(u"jiny.gdb"), "older copy");
    // With no source there must be no target either: an empty file left under the new name could
    // pass for a copy.
    EXPECT_NE(platform::linkOrCopy(path(u"neni.gdb"), path(u"novy.gdb")), 0);
    EXPECT_FALSE(exists(u"novy.gdb"));
}

// Both files hold the same single byte, so an identity derived from size or content would make
// them equal and fail the test.
TEST_F(Files, IdentityTellsTheSameFileFromAnEqualOne) {
    writeFile(u"talux.gdb", "x");
    writeFile(u"kopie.gdb", "x");
    // Asserted first because an empty optional also differs from a filled one: without this, the
    // comparison below could pass although talux.gdb had no identity.
    ASSERT_TRUE(platform::fileIdentity(path(u"talux.gdb")).has_value());
    EXPECT_NE(platform::fileIdentity(path(u"talux.gdb")),
              platform::fileIdentity(path(u"kopie.gdb")));
    EXPECT_FALSE(platform::fileIdentity(path(u"neni.gdb")).has_value());
}

TEST_F(Files, KindOfAName) {
    writeFile(u"talux.gdb", "x");
    std::filesystem::create_directory(root_ / u"slozka");
    EXPECT_EQ(platform::entryKind(path(u"talux.gdb")), platform::EntryKind::File);
    EXPECT_EQ(platform::entryKind(path(u"slozka")), platform::EntryKind::Directory);
    EXPECT_EQ(platform::entryKind(path(u"neni")), platform::EntryKind::Missing);
#ifndef _WIN32
    // entryKind reports the link itself, unlike fileExists, which answers for the link's target.
    std::filesystem::create_symlink(root_ / u"talux.gdb", root_ / u"odkaz");
    EXPECT_EQ(platform::entryKind(path(u"odkaz")), platform::EntryKind::Link);
#endif
}

// Whether this account can write a folder (on Windows found by writing), and asking leaves
// nothing behind.
TEST_F(Files, WritableFolderIsToldAndAskingLeavesNothing) {
    EXPECT_TRUE(platform::isWritableFolder(folder()));
    EXPECT_TRUE(platform::isWritableFolder(root_.u16string()));
    // A default-constructed directory_iterator is the end, so the distance is the number of
    // entries. The count must come before soubor is written below, or it would be 1.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_),
                            std::filesystem::directory_iterator()),
              0);
    EXPECT_FALSE(platform::isWritableFolder(path(u"neni")));
    writeFile(u"soubor", "x");
    EXPECT_FALSE(platform::isWritableFolder(path(u"soubor")));
}

TEST_F(Files, LockIsHeldForOneHolderAtATime) {
    const std::u16string lockFile = path(u"talux.gdb.obnova-zamek");
    {
        // Kept in a named variable so that the lock lasts to the end of this block; the second
        // attempt has to meet it while it is still held.
        platform::LockAttempt first = platform::tryLockFile(lockFile);
        ASSERT_TRUE(first.lock.held()) << first.error;
        const platform::LockAttempt second = platform::tryLockFile(lockFile);
        EXPECT_FALSE(second.lock.held());
        // busy separates a lock held by someone else from a failure of the system, such as the
        // folder case at the end of this test, where busy is false and error is set.
        EXPECT_TRUE(second.busy);
    }
    // Given back when its holder goes, and its file goes with it: nothing of the tool's own
    // stays beside a database.
    EXPECT_FALSE(exists(u"talux.gdb.obnova-zamek"));
    // The returned attempt is a temporary, destroyed at the end of this statement. The lock is
    // therefore taken and given back here, and the next line can already expect its file to be
    // gone.
    EXPECT_TRUE(platform::tryLockFile(lockFile).lock.held());
    EXPECT_FALSE(exists(u"talux.gdb.obnova-zamek"));
    // A folder at the name is no lock file, and it stays.
    std::filesystem::create_directory(root_ / u"slozka");
    const platform::LockAttempt onFolder = platform::tryLockFile(path(u"slozka"));
    EXPECT_FALSE(onFolder.lock.held());
    EXPECT_FALSE(onFolder.busy);
    EXPECT_NE(onFolder.error, 0);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / u"slozka"));
}

TEST_F(Files, PrivateFolderIsNewEachTimeAndGoesWithItsEntries) {
    // Filled in by makePrivateFolder with the full path of the new folder; the return value
    // carries only the error code.
    std::u16string first;
    std::u16string second;
    ASSERT_EQ(platform::makePrivateFolder(root_.u16string(), u".obnova-", u"", first), 0);
    ASSERT_EQ(platform::makePrivateFolder(root_.u16string(), u".obnova-", u"", second), 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(platform::directoryExists(first));
    // writeFile takes a name relative to root_, so the folder's last path component is cut out and
    // joined with the file name. The file makes the folder non-empty, which a plain directory
    // removal would refuse.
    writeFile(std::filesystem::path(first).filename().u16string() + platform::kSeparator +
                  u"talux.gdb",
              "restored");
    // Both folders match the prefix. After the first is removed the list must hold exactly the
    // second one's full path, which shows that removal touched nothing beside it.
    EXPECT_EQ(platform::ownFoldersStartingWith(root_.u16string(), u".obnova-").size(), 2u);
    EXPECT_EQ(platform::removePrivateFolder(first), 0);
    EXPECT_FALSE(platform::directoryExists(first));
    EXPECT_EQ(platform::ownFoldersStartingWith(root_.u16string(), u".obnova-"),
              std::vector<std::u16string>{second});
}

#ifndef _WIN32
TEST_F(Files, PrivateFolderIsTheOwnersAlone) {
    std::u16string made;
    ASSERT_EQ(platform::makePrivateFolder(root_.u16string(), u".obnova-", u"", made), 0);
    // Compared for equality, not by mask: owner_all is 0700, so a single bit for the group or
    // others fails the test.
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(made)).permissions(),
              std::filesystem::perms::owner_all);
}

TEST_F(Files, RemovingAPrivateFolderNeverFollowsALinkInIt) {
    writeFile(u"cizi.gdb", "someone else's file");
    std::u16string made;
    ASSERT_EQ(platform::makePrivateFolder(root_.u16string(), u".obnova-", u"", made), 0);
    // The link sits inside the folder being removed and leads out of it. Removal has to delete the
    // link as an entry; opening or emptying what it points to would damage cizi.gdb.
    std::filesystem::create_symlink(root_ / u"cizi.gdb", std::filesystem::path(made) / "talux.gdb");
    EXPECT_EQ(platform::removePrivateFolder(made), 0);
    EXPECT_EQ(readFile(u"cizi.gdb"), "someone else's file");
}

// A lock file removed while its run holds it lets a second run in: the first one notices.
TEST_F(Files, LockFileRemovedWhileHeldIsNoticed) {
    platform::LockAttempt first = platform::tryLockFile(path(u"talux.gdb.obnova-zamek"));
    ASSERT_TRUE(first.lock.held());
    EXPECT_TRUE(first.lock.stillNamed());
    // On POSIX this takes away the name while the open file lives on. The first attempt still
    // holds its lock, but on a file that can no longer be reached by name, so a second run creates
    // a new file there and locks that.
    std::filesystem::remove(root_ / u"talux.gdb.obnova-zamek");
    EXPECT_FALSE(first.lock.stillNamed());
    platform::LockAttempt second = platform::tryLockFile(path(u"talux.gdb.obnova-zamek"));
    EXPECT_TRUE(second.lock.held());
    // The first one going does not take the second one's file with it.
    first.lock.reset();
    // A release that deleted whatever stands at the name would remove the second holder's file
    // here, and a third run could then get in beside it.
    EXPECT_TRUE(exists(u"talux.gdb.obnova-zamek"));
    EXPECT_TRUE(second.lock.stillNamed());
}

TEST_F(Files, LockFileIsOpenToEveryOperatorWhateverTheUmask) {
    // A umask of 077 would cut a requested 0644 down to 0600. Expecting 0644 below shows that the
    // final mode does not depend on the umask.
    const mode_t previous = umask(077);
    platform::LockAttempt attempt = platform::tryLockFile(path(u"talux.gdb.obnova-zamek"));
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early and pass 077 on to later tests.
    umask(previous);
    ASSERT_TRUE(attempt.lock.held());
    struct stat info {};
    ASSERT_EQ(stat(platform::toUtf8Lossy(path(u"talux.gdb.obnova-zamek")).c_str(), &info), 0);
    // The mask 0777 drops the file type bits that st_mode also carries, leaving the permissions
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// The copy taken where links are refused: never through a link, never readable by more.
TEST_F(Files, SafetyCopyNeverFollowsALinkAtTheDatabasesName) {
    writeFile(u"cizi.gdb", "someone else's database");
    std::filesystem::create_symlink(root_ / u"cizi.gdb", root_ / u"talux.gdb");
    // ELOOP is the code POSIX gives when an open that must not follow links meets one. The source
    // here is the link, and the call must stop before it creates the target.
    EXPECT_EQ(platform::linkOrCopy(path(u"talux.gdb"), path(u"zaltalux.gdb")), ELOOP);
    EXPECT_FALSE(exists(u"zaltalux.gdb"));
}

TEST_F(Files, ProbeOfAFifoOrALinkIsAnErrorNotAFreeFile) {
    ASSERT_EQ(mkfifo(platform::toUtf8Lossy(path(u"roura.gdb")).c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits until a writer appears, so a probe that opened it
    // like an ordinary file could hang here instead of returning an error.
    const platform::ExclusiveUse fifo = platform::holdIfUnused(path(u"roura.gdb"));
    EXPECT_FALSE(fifo.held());
    EXPECT_NE(fifo.error, 0);
    EXPECT_FALSE(platform::isPlainFile(path(u"roura.gdb")));
    writeFile(u"cizi.gdb", "x");
    std::filesystem::create_symlink(root_ / u"cizi.gdb", root_ / u"odkaz.gdb");
    const platform::ExclusiveUse link = platform::holdIfUnused(path(u"odkaz.gdb"));
    EXPECT_FALSE(link.held());
    EXPECT_EQ(link.error, ELOOP);
}
#endif

// Whatever someone planted at the lock file's name (a link to another file, a second name of the
// database, a FIFO) blocks nothing and is never followed: its name goes, what it led to stays as
// it was, and the lock is taken on a file of the tool's own.
TEST_F(Files, WhatIsPlantedAtTheLockFilesNameIsRemovedNeverFollowed) {
    // One thing to plant at the name under test. std::function is needed because some of the
    // lambdas capture this to reach root_, which a plain function pointer cannot hold.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& at)> plant;
    };
    // The hard link case runs on both platforms; the symbolic link and the FIFO are compiled only
    // outside Windows.
    const Case cases[] = {
        {"secondNameOfTheDatabase",
         [this](const std::filesystem::path& at) {
             std::filesystem::create_hard_link(root_ / u"talux.gdb", at);
         }},
#ifndef _WIN32
        {"linkToAnotherFile",
         [this](const std::filesystem::path& at) {
             std::filesystem::create_symlink(root_ / u"talux.gdb", at);
         }},
        {"fifo", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
#endif
    };
    const std::filesystem::path at = root_ / u"talux.gdb.obnova-zamek";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case may have left, since planting fails on a taken name.
        // Removing a missing entry is no error, so the first round passes too.
        std::filesystem::remove(at);
        writeFile(u"talux.gdb", "database");
        c.plant(at);
        {
            // Taken in a block of its own so that the lock is given back before the checks below,
            // which expect the lock file gone and the database unchanged.
            platform::LockAttempt attempt = platform::tryLockFile(at.u16string());
            ASSERT_TRUE(attempt.lock.held()) << attempt.error;
            // planted stays false because the entry could be cleared away and the lock taken.
            EXPECT_FALSE(attempt.planted);
            EXPECT_TRUE(attempt.lock.stillNamed());
            // The lock is on a file of its own: the database is nobody's.
            EXPECT_TRUE(platform::holdIfUnused(path(u"talux.gdb")).held());
        }
        EXPECT_EQ(readFile(u"talux.gdb"), "database");
        EXPECT_FALSE(exists(u"talux.gdb.obnova-zamek"));
    }
}

// A record is appended, never written through what stands at its name: another file's second
// name, a link or a FIFO there is refused as it is, and whatever it led to stays as it was.
TEST_F(Files, AppendAddsAtTheEndAndNeverThroughWhatIsPlanted) {
    // The first call creates the file and the second adds to it, so the order of the two lines
    // also proves that nothing was truncated.
    EXPECT_EQ(platform::appendToFile(path(u"denik"), "a\n"), 0);
    EXPECT_EQ(platform::appendToFile(path(u"denik"), "b\n"), 0);
    EXPECT_EQ(readFile(u"denik"), "a\nb\n");
    // The file is four bytes long, "a\nb\n", and its last two are "b\n". The limit of 100 on the
    // next line exceeds the length and gives the whole file.
    EXPECT_EQ(platform::readFileTail(path(u"denik"), 2), "b\n");
    EXPECT_EQ(platform::readFileTail(path(u"denik"), 100), "a\nb\n");
    // A missing file gives nullopt, which a caller can tell from an existing file with an empty
    // tail.
    EXPECT_EQ(platform::readFileTail(path(u"neni"), 100), std::nullopt);
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& at)> plant;
    };
    const Case cases[] = {
        {"secondNameOfTheDatabase",
         [this](const std::filesystem::path& at) {
             std::filesystem::create_hard_link(root_ / u"talux.gdb", at);
         }},
        {"folder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }},
#ifndef _WIN32
        {"linkToTheDatabase",
         [this](const std::filesystem::path& at) {
             std::filesystem::create_symlink(root_ / u"talux.gdb", at);
         }},
        {"fifo", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
#endif
    };
    const std::filesystem::path at = root_ / u"talux.gdb.obnova-denik";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a symbolic link itself and not its target, so talux.gdb survives the
        // change from one case to the next.
        std::filesystem::remove_all(at);
        writeFile(u"talux.gdb", "database");
        c.plant(at);
        // Here the planted entry makes the call fail, whereas tryLockFile clears such an entry
        // away and goes on.
        EXPECT_NE(platform::appendToFile(at.u16string(), "entry\n"), 0);
        EXPECT_EQ(readFile(u"talux.gdb"), "database");
    }
}

#ifndef _WIN32
// A journal beside a database of a shared installation: the group's operators add to it too,
// whatever the umask of the one who made it.
TEST_F(Files, AppendedFileForTheGroupIsTheGroupsToWrite) {
    // Under 077 a file created with 0664 would end up as 0600. The group's file must still come
    // out as 0664, so its mode cannot be left to creation alone.
    const mode_t before = ::umask(077);
    EXPECT_EQ(platform::appendToFile(path(u"skupina"), "x", true), 0);
    // Without the group flag the file stays with its owner, 0600.
    EXPECT_EQ(platform::appendToFile(path(u"vlastni"), "x", false), 0);
    ::umask(before);
    struct stat info {};
    ASSERT_EQ(::stat((root_ / u"skupina").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u);
    ASSERT_EQ(::stat((root_ / u"vlastni").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
#endif

TEST_F(Files, FolderCreationIsOneLevel) {
    EXPECT_EQ(platform::createDirectory(path(u"Firma")), 0);
    // An existing folder is reported as a failure, so a caller can tell a folder it made from one
    // that was already there.
    EXPECT_NE(platform::createDirectory(path(u"Firma")), 0);
    // The parent a does not exist. The call must fail and not create it on the way, which the
    // check of a below confirms.
    EXPECT_NE(platform::createDirectory(path(u"a") + platform::kSeparator + u"b"), 0);
    EXPECT_TRUE(platform::directoryExists(path(u"Firma")));
    EXPECT_FALSE(platform::directoryExists(path(u"a")));
    writeFile(u"soubor", "x");
    EXPECT_FALSE(platform::directoryExists(path(u"soubor")));
}

TEST_F(Files, ReplaceRenamesOverTheTarget) {
    writeFile(u"talux.gdb.obnovuje-se", "restored");
    writeFile(u"talux.gdb", "old");
    EXPECT_EQ(platform::replaceFile(path(u"talux.gdb.obnovuje-se"), path(u"talux.gdb")), 0);
    EXPECT_EQ(readFile(u"talux.gdb"), "restored");
    EXPECT_FALSE(exists(u"talux.gdb.obnovuje-se"));
    // A missing source must fail before the target is touched; the database keeps the content it
    // got from the first replacement.
    EXPECT_NE(platform::replaceFile(path(u"neni"), path(u"talux.gdb")), 0);
    EXPECT_EQ(readFile(u"talux.gdb"), "restored");
}

TEST_F(Files, RemoveTakesAFileAndIsQuietAboutAMissingOne) {
    writeFile(u"talux.gdb.obnovuje-se", "partial");
    EXPECT_EQ(platform::removeFile(path(u"talux.gdb.obnovuje-se")), 0);
    EXPECT_FALSE(exists(u"talux.gdb.obnovuje-se"));
    // The file is already gone, and that counts as success, so a clean-up can be repeated without
    // a special case.
    EXPECT_EQ(platform::removeFile(path(u"talux.gdb.obnovuje-se")), 0);
}

TEST_F(Files, FileNobodyHoldsIsHeldUntilTheHoldGoes) {
    writeFile(u"talux.gdb", "x");
    {
        const platform::ExclusiveUse use = platform::holdIfUnused(path(u"talux.gdb"));
        EXPECT_TRUE(use.held());
        EXPECT_FALSE(use.inUse);
#ifndef _WIN32
        // Meanwhile nobody else gets it: a client attaching now is refused (on Windows only
        // writers are, below).
        EXPECT_TRUE(platform::holdIfUnused(path(u"talux.gdb")).inUse);
#endif
    }
    // The hold above ended with its block, so the file can be held again; this one is a temporary
    // and goes at the end of the statement.
    EXPECT_TRUE(platform::holdIfUnused(path(u"talux.gdb")).held());
    // A missing file has a flag of its own and error stays 0, so callers can tell it apart from a
    // file in use and from a failed probe.
    const platform::ExclusiveUse missing = platform::holdIfUnused(path(u"neni.gdb"));
    EXPECT_TRUE(missing.missing);
    EXPECT_FALSE(missing.held());
    EXPECT_EQ(missing.error, 0);
}

TEST(ProcessFolders, OnlyThoseOfEndedProcessesAreLeftovers) {
    // The prefix carries the mark of the running test process, and AbC123 stands in for the part
    // that makes a name unique. As this process is alive, its folder is no leftover.
    const std::u16string own = platform::processFolderPrefix(u".obnova-") + u"AbC123";
    EXPECT_FALSE(platform::leftByAnEndedProcess(own, u".obnova-"));
    EXPECT_TRUE(platform::leftByAnEndedProcess(u".obnova-AbC123", u".obnova-"));
    // Process ids are far below this.
    EXPECT_TRUE(platform::leftByAnEndedProcess(u".obnova-999999999-AbC123", u".obnova-"));
    // This name does not start with the prefix, so it is not the tool's folder and must not be
    // offered for removal, even though it contains a number like an id.
    EXPECT_FALSE(platform::leftByAnEndedProcess(u"obnovena-data-1-AbC123", u".obnova-"));
}

// A process id is given again, on Windows at once: a folder whose id runs now but whose process
// started at another time was left by a process that has ended. One that names no time (written
// before names carried it) belongs to the process of that id.
TEST(ProcessFolders, AReusedProcessIdIsToldByItsStartTime) {
    const std::uint32_t id = platform::currentProcessId();
    const auto stamp = platform::processStartStamp(id);
    // Asserted because the stamp is dereferenced below, and reading an empty optional is
    // undefined.
    ASSERT_TRUE(stamp.has_value());
    const std::u16string mark = platform::fromUtf8Lossy(std::to_string(id));
    const std::u16string prefix = platform::processFolderPrefix(u".obnova-");
    // With id 4711 and stamp 99 the prefix would be ".obnova-4711.99-". The first 8 characters are
    // ".obnova-", so substr(8) below leaves "4711.99-", the mark that saved files share.
    EXPECT_EQ(prefix, u".obnova-" + mark + u"." + platform::fromUtf8Lossy(std::to_string(*stamp)) + u"-");
    EXPECT_FALSE(platform::leftByAnEndedProcess(prefix + u"AbC123", u".obnova-"));
    // One more than the real stamp stands for an earlier process with the same id: the id is
    // running, but the start time does not match.
    const std::u16string other = platform::fromUtf8Lossy(std::to_string(*stamp + 1));
    EXPECT_TRUE(platform::leftByAnEndedProcess(u".obnova-" + mark + u"." + other + u"-AbC123", u".obnova-"));
    EXPECT_FALSE(platform::leftByAnEndedProcess(u".obnova-" + mark + u"-AbC123", u".obnova-"));
    // So it goes for saved files and passwords too: their names carry the same mark.
    EXPECT_EQ(platform::savedFilePrefix(u"ob.log"), u"ob.log.obnova-" + prefix.substr(8));
}

TEST(FileNames, SameByTheFileSystemsRule) {
    EXPECT_TRUE(platform::sameFileName(u"data/Firma/talux.gdb", u"data/Firma/talux.gdb"));
#ifdef _WIN32
    EXPECT_TRUE(
        platform::sameFileName(u"C:\\data\\FIRMA\\talux.gdb", u"c:\\Data\\firma\\TALUX.gdb"));
    // Letters outside ASCII must fold too, which a comparison that lowers only A to Z would miss.
    EXPECT_TRUE(platform::sameFileName(u"Účetnictví", u"ÚČETNICTVÍ"));
#else
    EXPECT_FALSE(platform::sameFileName(u"data/FIRMA/talux.gdb", u"data/Firma/talux.gdb"));
#endif
    EXPECT_FALSE(platform::sameFileName(u"data/Firma/talux.gdb", u"data/Firma/vorn.gdb"));
}

TEST_F(Files, ListingTakesBackupsOfAnyCaseAndFoldersSorted) {
    // The last three names must drop out: the extension has to end the name, so "a.gbk.bak" and
    // "x.gbkx" do not count although both contain ".gbk".
    for (const char16_t* name :
         {u"firma.gbk", u"Base.GBK", u"zeta.Gbk", u"poznamky.txt", u"a.gbk.bak", u"x.gbkx"}) {
        writeFile(name, "x");
    }
    // A folder is listed by the same extension rule and shown in brackets; jina has no such
    // extension and is left out.
    std::filesystem::create_directory(root_ / u"old.gbk");
    std::filesystem::create_directory(root_ / u"jina");
#ifdef _WIN32
    writeFile(u"skryta.gbk", "x");
    SetFileAttributesW(reinterpret_cast<const wchar_t*>(path(u"skryta.gbk").c_str()),
                       FILE_ATTRIBUTE_HIDDEN);
    writeFile(u"systemova.gbk", "x");
    SetFileAttributesW(reinterpret_cast<const wchar_t*>(path(u"systemova.gbk").c_str()),
                       FILE_ATTRIBUTE_SYSTEM);
#else
    writeFile(u".skryta.gbk", "x");
#endif
    // Plain code unit order would put "Base.GBK" before "[old.gbk]", since B is 0x42 and [ is
    // 0x5B. The expected order has the bracketed folder first and the files sorted without regard
    // to case.
    const std::vector<std::u16string> expected = {u"[old.gbk]", u"Base.GBK", u"firma.gbk",
                                                  u"zeta.Gbk"};
    EXPECT_EQ(platform::listEntries(root_.u16string(), u".gbk"), expected);
}

#ifndef _WIN32
TEST_F(Files, DanglingLinkNamedLikeABackupDoesNotStopTheListing) {
    writeFile(u"firma.gbk", "x");
    // Asking for the type or size of a dangling link's target fails. The listing has to skip such
    // an entry and still return the good backup, not throw.
    std::filesystem::create_symlink(root_ / u"neni.gbk", root_ / u"mrtvy.gbk");
    EXPECT_EQ(platform::listEntries(root_.u16string(), u".gbk"),
              std::vector<std::u16string>{u"firma.gbk"});
}

TEST_F(Files, ProgramWithoutTheExecuteRightIsNotRunnable) {
    writeFile(u"gbak", "#!/bin/sh\n");
    EXPECT_FALSE(platform::isRunnableFile(path(u"gbak")));
    // owner_all is 0700 and so adds the execute right. A folder usually has that bit as well,
    // which is why the last check makes sure that a folder is still refused.
    std::filesystem::permissions(root_ / u"gbak", std::filesystem::perms::owner_all);
    EXPECT_TRUE(platform::isRunnableFile(path(u"gbak")));
    std::filesystem::create_directory(root_ / u"slozka");
    EXPECT_FALSE(platform::isRunnableFile(path(u"slozka")));
}

TEST_F(Files, FileUnderAnotherHoldersLockIsInUse) {
    // Firebird holds an exclusive flock (SuperServer, embedded) or a shared one (Classic).
    writeFile(u"talux.gdb", "x");
    // The shared lock is the harder case: a probe asking for a shared lock would succeed beside
    // it, so the file counts as free only if nobody holds either kind.
    for (const int kind : {LOCK_EX, LOCK_SH}) {
        // flock belongs to the open file description, not to the process, so a second open in this
        // same test conflicts with it and no helper process is needed.
        const int fd = ::open(platform::toUtf8Lossy(path(u"talux.gdb")).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, kind), 0);
        EXPECT_TRUE(platform::holdIfUnused(path(u"talux.gdb")).inUse) << kind;
        ::close(fd);
    }
    EXPECT_TRUE(platform::holdIfUnused(path(u"talux.gdb")).held());
}
#else
TEST_F(Files, FileOpenWithReadSharingIsInUse) {
    // Firebird's server on Windows shares reading at most; Classic adds writing.
    writeFile(u"talux.gdb", "x");
    for (const DWORD sharing :
         {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(path(u"talux.gdb").c_str()),
                                  GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(platform::holdIfUnused(path(u"talux.gdb")).inUse) << sharing;
        // Closed before the next round: neither the probe nor the next CreateFileW could get the
        // file while this handle restricts sharing.
        CloseHandle(held);
    }
    {
        // Held, it cannot be opened for writing (Firebird's attach), but it can be renamed.
        platform::ExclusiveUse use = platform::holdIfUnused(path(u"talux.gdb"));
        ASSERT_TRUE(use.held());
        HANDLE writer = CreateFileW(reinterpret_cast<const wchar_t*>(path(u"talux.gdb").c_str()),
                                    GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        // EXPECT does not stop the test, so a handle that was opened against expectation is closed
        // here; left open it would disturb the replacement below.
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        // The second name is made before the replacement, so the old content survives under
        // zaltalux.gdb when talux.gdb is taken over.
        EXPECT_EQ(platform::linkOrCopy(path(u"talux.gdb"), path(u"zaltalux.gdb")), 0);
        writeFile(u"novy.gdb", "restored");
        // The target is still held by this test, so the lock is handed over with the paths. The
        // result is read after the block, once the hold has gone.
        EXPECT_EQ(platform::replaceHeldFile(path(u"novy.gdb"), path(u"talux.gdb"), use.lock), 0);
    }
    EXPECT_EQ(readFile(u"talux.gdb"), "restored");
    EXPECT_EQ(readFile(u"zaltalux.gdb"), "x");
}
#endif

TEST_F(Files, ListingOfAnEmptyFolderIsEmpty) {
    // An empty folder gives an empty list without an exception; the test below shows that a
    // missing folder throws, so the two cannot be confused.
    EXPECT_TRUE(platform::listEntries(root_.u16string(), u".gbk").empty());
}

TEST_F(Files, ListingOfAFolderThatIsGoneRaisesTheSystemsError) {
    EXPECT_THROW(platform::listEntries(path(u"neni"), u".gbk"), platform::OsError);
}

TEST(ListingOrder, LetterCaseDoesNotCount) {
    // "b.gbk" comes before "B.gbk" here but after it in the result, so names equal but for case
    // are ordered capital first and not by input order. std::sort is not stable, so without that
    // tie-break their order would be unspecified.
    std::vector<std::u16string> names = {u"b.gbk", u"A.gbk", u"a.gbk", u"[c.gbk]", u"B.gbk"};
    std::sort(names.begin(), names.end(), platform::listingLess);
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u"[c.gbk]", u"A.gbk", u"a.gbk", u"B.gbk", u"b.gbk"}));
}

}  // namespace
