/*
 * Keeps one current stop token per thread and turns a stop request or a spent time budget into an
 * Error. Scopes set and restore the pointer without owning the token, so the token must outlive
 * its scope.
 */
#include "util/StopToken.h"

#include <algorithm>

#include "util/Error.h"
#include "util/Messages.h"

namespace quenlox {

namespace {
thread_local const TStopToken* tCurrentToken = nullptr;
}  // namespace

void TStopToken::SetTimeLimit(double seconds) {
    FLimitSeconds = seconds > 0 ? seconds : 0;
    // Longer budgets would overflow the clock's count; a century is no limit in practice.
    constexpr double kLongestLimitSeconds = 100.0 * 365 * 24 * 3600;
    if (FLimitSeconds > 0)
        FDeadline = TClock::now() +
                    std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(
                        std::min(FLimitSeconds, kLongestLimitSeconds)));
}

// A stop request is tested first and so wins when the time limit has passed as well.
void TStopToken::ThrowIfStopped() const {
    if (StopRequested())
        throw Error(std::string(msg::kSweepCancelled));
    if (TimeLimitExceeded())
        throw Error(msg::FormatTimeLimitExceeded(FLimitSeconds));
}

// The previous token is saved before it is replaced, so scopes must end in reverse order of
// creation.
TStopScope::TStopScope(const TStopToken* token) noexcept : FPrevious(tCurrentToken) {
    tCurrentToken = token;
}

TStopScope::~TStopScope() {
    tCurrentToken = FPrevious;
}

const TStopToken* CurrentStopToken() noexcept {
    return tCurrentToken;
}

}  // namespace quenlox
