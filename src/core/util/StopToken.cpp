/*
 * Keeps a stop token and a step name per thread, and raises an error once a token is cancelled or
 * out of time. Scope objects save the previous value and put it back when destroyed. They must
 * therefore end in reverse order of creation, on the thread that made them.
 */
#include "util/StopToken.h"

#include <algorithm>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {
thread_local const TStopToken* tCurrentToken = nullptr;
thread_local std::string_view tCurrentStep = msg::kStepSweep;
}  // namespace

void TStopToken::SetTimeLimit(double seconds) {
    FLimitSeconds = seconds > 0 ? seconds : 0;
    // Longer budgets would overflow the clock's count; a century is no limit in practice.
    constexpr double kLongestLimitSeconds = 100.0 * 365 * 24 * 3600;
    // The cap shortens only the deadline; FLimitSeconds keeps the requested value for the message.
    if (FLimitSeconds > 0)
        FDeadline = TClock::now() +
                    std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(
                        std::min(FLimitSeconds, kLongestLimitSeconds)));
}

void TStopToken::ThrowIfStopped() const {
    // A cancelled job reports the cancellation even when its time is up as well.
    if (StopRequested())
        throw Error(std::string(msg::kSweepCancelled));
    if (TimeLimitExceeded())
        throw Error(msg::FormatTimeLimitExceeded(CurrentStepName(), FLimitSeconds));
}

TStopScope::TStopScope(const TStopToken* token) noexcept : FPrevious(tCurrentToken) {
    tCurrentToken = token;
}

TStopScope::~TStopScope() {
    tCurrentToken = FPrevious;
}

const TStopToken* CurrentStopToken() noexcept {
    return tCurrentToken;
}

TStopStep::TStopStep(std::string_view name) noexcept : FPrevious(tCurrentStep) {
    // Only the view is stored, so the characters of the name must outlive the scope.
    tCurrentStep = name;
}

TStopStep::~TStopStep() {
    tCurrentStep = FPrevious;
}

std::string_view CurrentStepName() noexcept {
    return tCurrentStep;
}

}  // namespace quenlox
