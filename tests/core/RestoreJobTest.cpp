/*
 * Runs runRestoreJob against a fake window and checks how it ends: one close request in each
 * tested case, and a text in error when the job did not succeed. The program started is this test
 * binary itself, so no Firebird tool is needed.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/Paths.h"
#include "restore/steps/RestoreJob.h"

namespace {

// A window that fails to take a request: what a worker meets when memory runs out.
struct FailingSink : restore::RestoreJobSink {
    // With 0 it never fails, because steps is raised before the comparison and so starts at 1.
    explicit FailingSink(int when) : failAt(when) {}
    void setCaption(const std::u16string&) override { step(); }
    void setHeading(const std::u16string&) override { step(); }
    void setBarText(const std::u16string&) override { step(); }
    // Does not count as a step, so the close request itself cannot throw.
    void requestClose() override { ++closes; }
    void step() {
        if (++steps == failAt) {
            // The position also picks the kind of failure. The int is not derived from
            // std::exception, so a handler for that type alone would miss it.
            if (failAt == 1) throw std::bad_alloc();
            if (failAt == 2) throw std::runtime_error("okno nepřijalo požadavek");
            throw 42;
        }
    }
    int failAt;
    int steps = 0;
    int closes = 0;
};

restore::RestoreJobInput missingProgram() {
    restore::RestoreJobInput input;
    input.source = u"Firma.gbk";
    input.target = u"talux.gdb";
    input.command.program = u"neni/gbak";
    return input;
}

// A program that would start and end well: only the window's failure can give the error.
restore::RestoreJobInput programThatRuns() {
    restore::RestoreJobInput input = missingProgram();
    input.command.program = platform::programFilePath();
    // Makes googletest print the test names and exit without running them, so the binary does not
    // start itself again and again.
    input.command.arguments = {platform::Argument::plain(u"--gtest_list_tests")};
    return input;
}

TEST(RestoreJob, AnyFailureEndsInAnErrorAndTheCloseRequest) {
    for (int failAt : {1, 2, 3}) {
        FailingSink sink(failAt);
        const restore::RestoreJobOutcome outcome = restore::runRestoreJob(programThatRuns(), sink);
        EXPECT_EQ(sink.closes, 1) << failAt;
        // All three window calls come before the start of the program, so a failure in one of them
        // means it never ran.
        EXPECT_FALSE(outcome.run.started) << failAt;
        ASSERT_FALSE(outcome.error.empty()) << failAt;
        EXPECT_FALSE(outcome.error[0].empty()) << failAt;
    }
}

TEST(RestoreJob, ProgramThatRunsEndsWithoutAnError) {
    FailingSink sink(0);
    const restore::RestoreJobOutcome outcome = restore::runRestoreJob(programThatRuns(), sink);
    EXPECT_EQ(sink.closes, 1);
    EXPECT_TRUE(outcome.run.started);
    EXPECT_EQ(outcome.run.exitCode, 0);
    EXPECT_TRUE(outcome.error.empty());
}

TEST(RestoreJob, ProgramThatCannotStartIsNamed) {
    FailingSink sink(0);
    const restore::RestoreJobOutcome outcome = restore::runRestoreJob(missingProgram(), sink);
    EXPECT_EQ(sink.closes, 1);
    EXPECT_EQ(outcome.error,
              (std::vector<std::u16string>{u"Nástroj Firebirdu nelze spustit:", u"neni/gbak"}));
}

}  // namespace
