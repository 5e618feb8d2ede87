/*
 * Checks cooperative stopping: a TStopScope makes a token current, CheckStop and RunStep consult
 * it, and a stopped token surfaces as an error whose text names the step and the cause. Leaving a
 * scope restores the token that was current before it.
 */
#include "util/StopToken.h"

#include <gtest/gtest.h>

#include <thread>

#include "ErrorMessage.h"

namespace quenlox {
namespace {

TEST(StopToken, CheckStopFollowsTheCurrentScopeOnly) {
    CheckStop();  // no scope: nothing to stop
    TStopToken token;
    {
        TStopScope scope(&token);
        EXPECT_EQ(CurrentStopToken(), &token);
        CheckStop();
        // Joining completes the request before the next check, so the result does not depend on
        // thread timing.
        std::thread([&] { token.RequestStop(); }).join();
        EXPECT_EQ(testing::ErrorMessageOf([] { CheckStop(); }), "The sweep was cancelled");
        {
            // A null scope hides the outer token, so this check passes although that token is
            // already stopped.
            TStopScope inner(nullptr);
            CheckStop();
        }
        EXPECT_EQ(CurrentStopToken(), &token);
    }
    EXPECT_EQ(CurrentStopToken(), nullptr);
    CheckStop();
}

TEST(StopToken, TimeLimitNamesItsBudget) {
    TStopToken token;
    // Zero means no limit, not a budget already spent.
    token.SetTimeLimit(0);
    EXPECT_FALSE(token.TimeLimitExceeded());
    token.SetTimeLimit(1e-9);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(token.TimeLimitExceeded());
    EXPECT_EQ(testing::ErrorMessageOf([&] { token.ThrowIfStopped(); }),
              "The sweep took longer than its time limit of 1e-09 s and was stopped");
}

TEST(StopToken, TheMessageNamesTheStepThatRanOut) {
    TStopToken token;
    const TStopScope scope(&token);
    EXPECT_EQ(RunStep("project read", [] { return 7; }), 7);
    token.SetTimeLimit(1e-9);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A step that checks nothing on its way is checked at its end; steps nest.
    bool ran = false;
    EXPECT_EQ(testing::ErrorMessageOf([&] { RunStep("fit", [&] { ran = true; }); }),
              "The fit took longer than its time limit of 1e-09 s and was stopped");
    EXPECT_TRUE(ran);
    EXPECT_EQ(testing::ErrorMessageOf(
                  [] { RunStep("code generation", [] { RunStep("sweep", [] {}); }); }),
              "The sweep took longer than its time limit of 1e-09 s and was stopped");
    // The error has unwound both steps, so this is the name used outside any step, as in the
    // messages above.
    EXPECT_EQ(CurrentStepName(), "sweep");
}

}  // namespace
}  // namespace quenlox
