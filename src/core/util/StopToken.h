#pragma once
// Ends a long job early: a Cancel button (RequestStop, from any thread) or a time limit for
// the whole job. The job establishes the token for its thread with a TStopScope; the sweep
// between rows and the script engine at its clock checks call CheckStop(), so a formula that
// is running when the request comes stops too, without the token being passed down. A job
// names its steps (RunStep), so that the time limit's message says which one ran out: a step
// that checks nothing on its way (a file read, the fit) is checked at its end.

#include <atomic>
#include <chrono>
#include <string_view>
#include <type_traits>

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
    /// The budget in seconds, 0 for none, and when it ends (meaningless without one).
    double LimitSeconds() const noexcept { return FLimitSeconds; }
    TClock::time_point Deadline() const noexcept { return FDeadline; }
    /// Raises "The sweep was cancelled" after RequestStop, or once the budget is spent "The
    /// <step> took longer than its time limit of <seconds> s and was stopped", naming the
    /// current thread's step (CurrentStepName); returns otherwise.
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

/// Names the current thread's step for the scope's lifetime ("fit", "sweep"); scopes nest.
class TStopStep {
  public:
    explicit TStopStep(std::string_view name) noexcept;
    ~TStopStep();
    TStopStep(const TStopStep&) = delete;
    TStopStep& operator=(const TStopStep&) = delete;

  private:
    std::string_view FPrevious;
};

/// The name of the current thread's innermost step; "sweep" outside every step.
std::string_view CurrentStepName() noexcept;

/// ThrowIfStopped of the current thread's token, if there is one. Cheap enough to call at
/// every clock check of the engine and every few rows of the sweep.
inline void CheckStop() {
    if (const TStopToken* token = CurrentStopToken())
        token->ThrowIfStopped();
}

/// Runs `step` as the step `name`, then CheckStop(): a budget spent during it is reported
/// as this step's. Returns what `step` returns.
template <typename TStep>
decltype(auto) RunStep(std::string_view name, TStep&& step) {
    const TStopStep named(name);
    if constexpr (std::is_void_v<decltype(step())>) {
        step();
        CheckStop();
    } else {
        decltype(auto) result = step();
        CheckStop();
        return result;
    }
}

}  // namespace quenlox
