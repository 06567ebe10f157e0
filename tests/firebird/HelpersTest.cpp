// The suites' own helpers, which every wait of theirs goes through.
#include <gtest/gtest.h>

#include "Waiting.h"

namespace {

// What every wait of these suites rests on: one for something that never comes ends at its
// limit, and says so, instead of hanging the run.
TEST(WaitFor, SomethingThatNeverComesEndsAtTheLimit) {
    EXPECT_FALSE(waitFor([] { return false; }, 1));
    int calls = 0;
    EXPECT_TRUE(waitFor([&calls] { return ++calls == 3; }, 60));
}

}  // namespace
