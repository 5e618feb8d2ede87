#pragma once
// Ends a long job early: a Cancel button (RequestStop, from any thread) or a time limit for
// the whole job. The job establishes the token for its thread with a TStopScope; the sweep
// between rows and the script engine at its clock checks call CheckStop(), so a formula that
// is running when the request comes stops too, without the token being passed down.

#include <atomic>
#include <chrono>

namespace quenlox {

class TStopToken {
  public:
    using TClock = std::chrono::steady_clock;

    /// Asks the job to stop; safe from any thread.
    void RequestStop() noexcept { FStopRequested.store(true, std::memory_order_relaxed); }
    bool StopRequested() const noexcept { return FStopRequested.load(std::memory_order_relaxed); }
    /// A budget of `seconds` for the job, from now; 0 or less means no limit.
    void SetTimeLimit(double seconds);
    bool TimeLimitExceeded() const noexcept {
        return FLimitSeconds > 0 && TClock::now() >= FDeadline;
    }
    /// Raises "The sweep was cancelled" after RequestStop, or the time-limit message once
    /// the budget is spent; returns otherwise.
    void ThrowIfStopped() const;

  private:
    std::atomic<bool> FStopRequested{false};
    double FLimitSeconds = 0;
    TClock::time_point FDeadline{};
};

/// Makes `token` the current thread's stop token for the scope's lifetime (scopes nest; a
/// null token means none).
class TStopScope {
  public:
    explicit TStopScope(const TStopToken* token) noexcept;
    ~TStopScope();
    TStopScope(const TStopScope&) = delete;
    TStopScope& operator=(const TStopScope&) = delete;

  private:
    const TStopToken* FPrevious;
};

/// The current thread's token, or nullptr.
const TStopToken* CurrentStopToken() noexcept;

/// ThrowIfStopped of the current thread's token, if there is one. Cheap enough to call at
/// every clock check of the engine and every few rows of the sweep.
inline void CheckStop() {
    if (const TStopToken* token = CurrentStopToken())
        token->ThrowIfStopped();
}

}  // namespace quenlox
