#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include "TempFolder.h"
#include "platform/Process.h"
#include "prompt/CommandRunner.h"

namespace {

using platform::Argument;
using platform::Command;

class Runner : public TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        // Started from a folder with blanks, as a program folder under "Program Files" is.
        helper_ = path(u"pomocný program") + u".exe";
        std::filesystem::copy_file(std::filesystem::path(printArgsProgram()),
                                   std::filesystem::path(helper_));
#ifndef _WIN32
        std::filesystem::permissions(helper_, std::filesystem::perms::owner_all);
#endif
    }
    // A hidden run whose output goes to `outputFile`, in `workingDirectory`, reading `inputFile`.
    static platform::RunOptions output(const std::u16string& outputFile,
                                       const std::u16string& workingDirectory = {},
                                       const std::u16string& inputFile = {}) {
        platform::RunOptions options;
        options.outputFile = outputFile;
        options.workingDirectory = workingDirectory;
        options.inputFile = inputFile;
        return options;
    }

    std::vector<std::string> run(const std::vector<std::u16string>& arguments,
                                 int* exitCode = nullptr) {
        Command command{helper_, {}};
        for (const auto& a : arguments) command.arguments.push_back(Argument::plain(a));
        const auto result = prompt::SpustACekej(command, output(path(u"out.txt")));
        EXPECT_TRUE(result.started);
        if (exitCode) *exitCode = result.exitCode;
        std::vector<std::string> received;
        const std::string out = readFile(u"out.txt");
        size_t start = 0;
        for (size_t nul; (nul = out.find('\0', start)) != std::string::npos; start = nul + 1) {
            received.push_back(out.substr(start, nul - start));
        }
        return received;
    }

    std::u16string helper_;
};

struct HostileCase {
    const char* name;
    std::u16string argument;
};

class HostileArgument : public Runner, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArgument, ArrivesUnchangedAndRunsNothing) {
    const std::u16string& argument = GetParam().argument;
    const auto received = run({u"first", argument, u"last"});
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], "first");
    EXPECT_EQ(platform::fromUtf8(received[1]), argument);
    EXPECT_EQ(received[2], "last");
    EXPECT_FALSE(exists(u"pwned"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileArgument,
    ::testing::Values(
        HostileCase{"blanks", u"a b  c"}, HostileCase{"tab", u"a\tb"},
        HostileCase{"doubleQuotes", u"\"quoted\" \"x"}, HostileCase{"singleQuotes", u"it's 'x'"},
        HostileCase{"commandSubstitution", u"$(touch pwned)"},
        HostileCase{"backticks", u"`touch pwned`"}, HostileCase{"semicolon", u"a; touch pwned"},
        HostileCase{"ampersand", u"a & touch pwned"},
        HostileCase{"percentVariable", u"%PATH% %%x%%"}, HostileCase{"glob", u"*"},
        HostileCase{"leadingDash", u"-password"},
        HostileCase{"backslashesBeforeQuote", u"a\\\\\"b\\"},
        HostileCase{"trailingBackslash", u"C:\\Zal\\"}, HostileCase{"empty", u""},
        HostileCase{"nonAscii", u"zálohy čeština žluťoučký"}, HostileCase{"redirect", u"> pwned"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Runner, HandsBackTheExitStatus) {
    int exitCode = -1;
    run({u"--exit", u"3"}, &exitCode);
    EXPECT_EQ(exitCode, 3);
    run({u"--exit", u"0"}, &exitCode);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(Runner, WaitsForTheEnd) {
    const auto result = prompt::SpustACekej(
        Command{helper_, {Argument::plain(u"--sleep-ms"), Argument::plain(u"300")}},
        output(path(u"out.txt")));
    EXPECT_TRUE(result.started);
    EXPECT_EQ(readFile(u"out.txt"), "done");
}

TEST_F(Runner, StandardInputIsTheNullDevice) {
    // gbak asks for the next volume of a truncated backup on standard input.
    const auto result = prompt::SpustACekej(Command{helper_, {Argument::plain(u"--stdin")}},
                                            output(path(u"out.txt")));
    EXPECT_TRUE(result.started);
    EXPECT_EQ(readFile(u"out.txt"), "0");
}

// Through a server, gbak reads the backup on its standard input.
TEST_F(Runner, StandardInputCanBeAFile) {
    writeFile(u"Firma.gbk", std::string(100000, 'z') + std::string(1, '\0') + "konec");
    const auto result = prompt::SpustACekej(Command{helper_, {Argument::plain(u"--stdin")}},
                                            output(path(u"out.txt"), {}, path(u"Firma.gbk")));
    EXPECT_TRUE(result.started);
    EXPECT_EQ(readFile(u"out.txt"), "100006");
    // A file that cannot be read is no input: nothing is started.
    EXPECT_FALSE(prompt::SpustACekej(Command{helper_, {Argument::plain(u"--stdin")}},
                                     output(path(u"out.txt"), {}, path(u"neni.gbk")))
                     .started);
}

TEST_F(Runner, MissingProgramReturnsAtOnceNotStarted) {
    const auto result = prompt::SpustACekej(Command{path(u"neni.exe"), {}}, platform::kHidden);
    EXPECT_FALSE(result.started);
}

TEST_F(Runner, EmptyProgramIsNotStarted) {
    EXPECT_FALSE(prompt::SpustACekej(Command{u"", {}}, platform::kHidden).started);
}

TEST_F(Runner, LongCommandLineArrivesIntact) {
    // Well past 512 characters, a limit of command-line buffers of old.
    std::vector<std::u16string> arguments;
    for (int i = 0; i < 40; ++i)
        arguments.push_back(u"argument-" +
                            std::u16string(20, static_cast<char16_t>(u'a' + i % 26)));
    const auto received = run(arguments);
    ASSERT_EQ(received.size(), arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(platform::fromUtf8(received[i]), arguments[i]);
}

TEST_F(Runner, UnwritableOutputFileCostsOnlyTheOutput) {
    const auto result = prompt::SpustACekej(
        Command{helper_, {Argument::plain(u"--exit"), Argument::plain(u"4")}},
        output(path(u"no such folder") + platform::kSeparator + u"x"));
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 4);
}

// gbak's words must reach the operator even when its log cannot be written (a full disk).
TEST_F(Runner, OutputComesBackAlsoWhenItsFileCannotBeWritten) {
    const auto result = prompt::SpustACekej(
        Command{helper_, {Argument::plain(u"gbak: ERROR: disk full")}},
        output(path(u"no such folder") + platform::kSeparator + u"ob.log"));
    EXPECT_TRUE(result.started);
    EXPECT_NE(result.outputFileError, 0);
    EXPECT_EQ(result.outputTail, std::string("gbak: ERROR: disk full") + '\0');
}

TEST_F(Runner, OutputKeepsItsLastBytes) {
    const std::u16string longArgument = std::u16string(20000, u'a') + u"konec";
    const auto result = prompt::SpustACekej(Command{helper_, {Argument::plain(longArgument)}},
                                            output(path(u"out.txt")));
    EXPECT_EQ(result.outputTail.size(), platform::kOutputTailBytes);
    EXPECT_EQ(result.outputTail.substr(result.outputTail.size() - 6), std::string("konec") + '\0');
    EXPECT_EQ(readFile(u"out.txt").size(), 20006u);
}

TEST_F(Runner, StartsInTheFolderItIsGiven) {
    std::filesystem::create_directory(root_ / u"pracovní složka");
    const auto result = prompt::SpustACekej(Command{helper_, {Argument::plain(u"--cwd")}},
                                            output(path(u"out.txt"), path(u"pracovní složka")));
    EXPECT_TRUE(result.started);
    EXPECT_EQ(std::filesystem::canonical(std::filesystem::path(
                  platform::fromUtf8Lossy(readFile(u"out.txt")))),
              std::filesystem::canonical(root_ / u"pracovní složka"));
    // A folder that cannot be entered is no place to start in.
    EXPECT_FALSE(prompt::SpustACekej(Command{helper_, {Argument::plain(u"--cwd")}},
                                     output({}, path(u"neni")))
                     .started);
}

// A program is started by its path alone: a bare name is never searched for on PATH or in the
// current folder, where another file of that name could be waiting.
TEST_F(Runner, ProgramNamedWithoutItsPathIsNotStarted) {
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    fs::current_path(root_);
    const std::u16string name = fs::path(helper_).filename().u16string();
    const auto result = prompt::SpustACekej(Command{name, {}}, platform::kHidden);
    fs::current_path(before);
    EXPECT_FALSE(result.started);
}

// A tool that overruns its time limit is ended, with whatever it started, and said to be.
TEST_F(Runner, TimeLimitEndsTheChild) {
    platform::RunOptions options;
    options.keepOutput = true;
    options.timeLimitMs = 300;
    const auto result = prompt::SpustACekej(
        Command{helper_, {Argument::plain(u"--sleep-ms"), Argument::plain(u"60000")}}, options);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    // Ended: a child that slept its minute out would say "done" and exit 0.
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.outputTail, "");
    // One within its limit is not touched.
    options.timeLimitMs = 60000;
    const auto quick = prompt::SpustACekej(
        Command{helper_, {Argument::plain(u"--sleep-ms"), Argument::plain(u"10")}}, options);
    EXPECT_FALSE(quick.timedOut);
    EXPECT_EQ(quick.exitCode, 0);
    EXPECT_EQ(quick.outputTail, "done");
}

// A child that leaves a descendant of its own session holding its output: the run ends with the
// child, whatever still holds the pipe, and what the child said is there. Should the run still
// wait a minute on, the descendant is let go and the test says what it waited for.
TEST_F(Runner, DescendantHoldingTheOutputNeverHoldsTheRun) {
    const std::u16string release = path(u"pust");
    std::atomic<bool> returned = false;
    std::atomic<bool> released = false;
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !returned; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!returned) released = true;
        writeFile(u"pust", "");
    });
    platform::RunOptions options;
    options.keepOutput = true;
    const auto result = prompt::SpustACekej(
        Command{helper_, {Argument::plain(u"--leave-child"), Argument::plain(release)}}, options);
    returned = true;
    watchdog.join();
    EXPECT_FALSE(released) << "the run waited a minute on the output its child's descendant held";
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.outputTail, "left\n");
}

// A tool is given variables on top of this process's environment (the engine's root): each
// replaces one of the same name, and the rest stays as it was.
TEST_F(Runner, ChildGetsTheVariablesItIsGivenOnTopOfItsOwn) {
#ifdef _WIN32
    _putenv_s("OBNOVA_TEST_KEPT", "ano");
    _putenv_s("OBNOVA_TEST_ROOT", "stary");
#else
    setenv("OBNOVA_TEST_KEPT", "ano", 1);
    setenv("OBNOVA_TEST_ROOT", "stary", 1);
#endif
    const struct {
        const char* variable;
        std::vector<std::pair<std::u16string, std::u16string>> given;
        std::string value;
    } cases[] = {
        {"OBNOVA_TEST_ROOT", {{u"OBNOVA_TEST_ROOT", u"C:\\kořen Firebirdu"}}, "C:\\kořen Firebirdu"},
        {"OBNOVA_TEST_KEPT", {{u"OBNOVA_TEST_ROOT", u"x"}}, "ano"},
        {"OBNOVA_TEST_ROOT", {}, "stary"},
        {"OBNOVA_TEST_NEW", {{u"OBNOVA_TEST_NEW", u"nová"}}, "nová"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        platform::RunOptions options = output(path(u"out.txt"));
        options.environment = c.given;
        const auto result = prompt::SpustACekej(
            Command{helper_, {Argument::plain(u"--env"), Argument::plain(platform::fromUtf8Lossy(c.variable))}},
            options);
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(readFile(u"out.txt"), c.value);
    }
#ifdef _WIN32
    _putenv_s("OBNOVA_TEST_KEPT", "");
    _putenv_s("OBNOVA_TEST_ROOT", "");
#else
    unsetenv("OBNOVA_TEST_KEPT");
    unsetenv("OBNOVA_TEST_ROOT");
#endif
}

#ifndef _WIN32
// The names handed to a tool are UTF-8: where the locale would make it read them otherwise (the
// C locale of a service, a locale this system lacks), it gets a UTF-8 one for its characters
// and the rest of the environment as it was.
TEST_F(Runner, ToolReadsNamesAsUtf8WhateverTheLocale) {
    const char* before = std::getenv("LC_ALL");
    const std::string kept = before ? before : "";
    struct Case {
        const char* locale;
        const char* toolGets;  // nullptr: the environment as it is
    };
    for (const Case& c : {Case{"C", "LC_CTYPE=C.UTF-8"}, Case{"xx_XX.UTF-8", "LC_CTYPE=C.UTF-8"},
                          Case{"C.UTF-8", nullptr}}) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        setenv("OBNOVA_TEST_KEPT", "ano", 1);
        const auto result =
            prompt::SpustACekej(Command{u"/usr/bin/env", {}}, output(path(u"env.txt")));
        ASSERT_TRUE(result.started);
        const std::string environment = "\n" + readFile(u"env.txt");
        EXPECT_NE(environment.find("\nOBNOVA_TEST_KEPT=ano\n"), std::string::npos);
        if (c.toolGets) {
            EXPECT_NE(environment.find(std::string("\n") + c.toolGets + "\n"), std::string::npos);
            EXPECT_EQ(environment.find("LC_ALL="), std::string::npos);
        } else {
            EXPECT_NE(environment.find(std::string("\nLC_ALL=") + c.locale + "\n"), std::string::npos);
        }
    }
    unsetenv("OBNOVA_TEST_KEPT");
    if (before) {
        setenv("LC_ALL", kept.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}
#endif

#ifdef _WIN32
TEST_F(Runner, CommandLineOverThePlatformLimitIsRefusedCleanly) {
    const auto result = prompt::SpustACekej(
        Command{helper_, {Argument::plain(std::u16string(40000, u'x'))}}, platform::kHidden);
    EXPECT_FALSE(result.started);
}
#endif

// A folder's restores go as many at a time as there are cores this process may use: a launcher
// (or taskset, a job) that allows one core gets one.
TEST(Cores, AreThoseThisProcessMayUse) {
    EXPECT_GE(platform::usableCores(), 1U);
#ifdef _WIN32
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    const DWORD_PTR first = process & (~process + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), first));
    EXPECT_EQ(platform::usableCores(), 1U);
    SetProcessAffinityMask(GetCurrentProcess(), process);
#else
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(platform::usableCores(), 1U);
    sched_setaffinity(0, sizeof before, &before);
#endif
}

}  // namespace
