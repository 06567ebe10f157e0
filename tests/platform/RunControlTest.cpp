// Following and ending the child of one run: a stop before it starts, a stop while it runs (with
// what it started, also where it could not join a job of its own), and how far it has read a
// file, by the position of its own handle of it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TempFolder.h"
#include "platform/Process.h"
#include "platform/RunControl.h"
#include "platform/StopToken.h"
#include "Waiting.h"

namespace {

using platform::Argument;
using platform::Command;

class Control : public TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        helper_ = path(u"pomocník") + u".exe";
        std::filesystem::copy_file(std::filesystem::path(printArgsProgram()),
                                   std::filesystem::path(helper_));
#ifndef _WIN32
        std::filesystem::permissions(helper_, std::filesystem::perms::owner_all);
#endif
    }
    void TearDown() override {
        // Whatever the test's outcome, every helper it started ends.
        writeFile(u"pokracuj", "");
        if (runner_.joinable()) runner_.join();
        platform::simulateChildJobRefusal(false);
        TempFolder::TearDown();
    }
    // Runs the helper with these arguments on a thread of its own, with `control`; what it says
    // comes into `said_`.
    void start(std::vector<std::u16string> arguments, platform::RunControl& control,
               std::u16string input = {}, std::u16string feed = {}) {
        Command command{helper_, {}};
        for (auto& a : arguments) command.arguments.push_back(Argument::plain(std::move(a)));
        runner_ = std::thread([this, command, &control, input, feed] {
            platform::RunOptions options;
            options.keepOutput = true;
            options.inputFile = input;
            options.inputFeed = feed;
            options.control = &control;
            options.onOutput = [this](std::string_view piece) {
                const std::lock_guard lock(mutex_);
                said_.append(piece);
            };
            result_ = platform::runAndWait(command, options);
            done_ = true;
        });
    }
    std::string said() {
        const std::lock_guard lock(mutex_);
        return said_;
    }
    std::u16string release() { return path(u"pokracuj"); }

    std::u16string helper_;
    std::thread runner_;
    std::mutex mutex_;
    std::string said_;
    platform::RunResult result_;
    std::atomic<bool> done_ = false;
};

// A stop given before the child starts ends it as soon as it has started.
TEST_F(Control, StopBeforeTheStartEndsTheChildAtItsStart) {
    platform::StopToken stop;
    stop.request();
    platform::RunControl control(&stop);
    start({u"--wait-for", release()}, control);
    ASSERT_TRUE(waitFor([this] { return done_.load(); }, 30)) << "the child was not ended";
    runner_.join();
    EXPECT_TRUE(result_.started);
    EXPECT_NE(result_.exitCode, 0);
    EXPECT_EQ(said(), "");
}

// A stop while the child runs ends it, and the child it started, at once; also where it could
// not join a job of its own (Windows 7 under a launcher's job), through the tree of processes.
TEST_F(Control, StopWhileRunningEndsTheChildAndWhatItStarted) {
    for (const bool jobRefused : {false, true}) {
        SCOPED_TRACE(jobRefused ? "no job" : "job");
        platform::simulateChildJobRefusal(jobRefused);
        said_.clear();
        done_ = false;
        platform::StopToken stop;
        platform::RunControl control(&stop);
        start({u"--grandchild", release()}, control);
        ASSERT_TRUE(waitFor([this] { return said().find('\n') != std::string::npos; }, 30))
            << "the helper never started its child";
        const int grandchild = std::atoi(said().substr(said().find(' ') + 1).c_str());
        ASSERT_GT(grandchild, 0);
        stop.request();
        ASSERT_TRUE(waitFor([this] { return done_.load(); }, 30)) << "the child was not ended";
        runner_.join();
        EXPECT_NE(result_.exitCode, 0);
        EXPECT_TRUE(waitFor([grandchild] { return !platform::processRuns(static_cast<std::uint32_t>(grandchild)); }, 30))
            << "the child's child still runs";
    }
}

// How far the child has read a file: what it has taken of the file this process feeds it on
// its standard input (every system); on Linux also the position of its own handle of the file,
// whether it got the file as its standard input or opened it by its name (as gbak opens a
// backup).
TEST_F(Control, PartReadIsWhatTheChildHasTaken) {
    writeFile(u"Firma.gbk", std::string(100000, 'z'));
    enum class Given { Fed, ByHandle, ByName };
#ifdef _WIN32
    const Given ways[] = {Given::Fed};
#else
    const Given ways[] = {Given::Fed, Given::ByHandle, Given::ByName};
#endif
    for (const Given given : ways) {
        SCOPED_TRACE(static_cast<int>(given));
        said_.clear();
        done_ = false;
        std::filesystem::remove(root_ / u"pokracuj");
        platform::RunControl control;
        switch (given) {
            case Given::Fed:
                start({u"--read-and-wait", u"45000", release()}, control, {}, path(u"Firma.gbk"));
                break;
            case Given::ByHandle:
                start({u"--read-and-wait", u"45000", release()}, control, path(u"Firma.gbk"));
                break;
            case Given::ByName:
                start({u"--open-read-and-wait", path(u"Firma.gbk"), u"45000", release()}, control);
                break;
        }
        ASSERT_TRUE(waitFor([this] { return said().find("read") != std::string::npos; }, 30))
            << "the helper never read its part";
        std::optional<std::uint64_t> read;
        // The first look searches the child's handles; a later one may find them.
        waitFor([&] { return (read = control.bytesRead(path(u"Firma.gbk"))).has_value(); }, 10);
        writeFile(u"pokracuj", "");
        runner_.join();
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, 45000u);
        EXPECT_EQ(control.bytesRead(path(u"Firma.gbk")), std::nullopt) << "nothing runs now";
    }
}

// A fed file reaches the child whole, and the child's end frees a feeder it never read.
TEST_F(Control, FedFileReachesTheChildWholeOrEndsWithIt) {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    writeFile(u"Firma.gbk", bytes);
    platform::RunControl control;
    start({u"--read-and-wait", u"300000", release()}, control, {}, path(u"Firma.gbk"));
    ASSERT_TRUE(waitFor([this] { return said().find("read") != std::string::npos; }, 30))
        << "the helper never read it all";
    writeFile(u"pokracuj", "");
    runner_.join();
    // A child that reads nothing and ends: the feeder, blocked on the full pipe, ends too.
    said_.clear();
    done_ = false;
    writeFile(u"Velka.gbk", std::string(4 << 20, 'x'));
    start({u"--exit", u"0"}, control, {}, path(u"Velka.gbk"));
    ASSERT_TRUE(waitFor([this] { return done_.load(); }, 30)) << "the run never ended";
    runner_.join();
    EXPECT_EQ(result_.exitCode, 0);
}

}  // namespace
