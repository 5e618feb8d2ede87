#pragma once
// Progress of a job in parts: each part reports its own fraction done, 0..1, and the
// callback receives the position of the whole job, 0..100, once per change. Every report
// is also a point where a stop request (util/StopToken.h) ends the job.

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/Thermistor.h"
#include "util/StopToken.h"

namespace quenlox {

class TProgressSpan {
  public:
    /// The whole job, reporting to `callback` (which may be empty).
    explicit TProgressSpan(TProgressCallback callback)
        : FState(std::make_shared<TState>(TState{std::move(callback), -1})) {}

    /// The part from `from` to `to` (fractions of this span).
    TProgressSpan Part(double from, double to) const {
        return TProgressSpan(FState, FFrom + (FTo - FFrom) * from, FFrom + (FTo - FFrom) * to);
    }

    /// `fraction` of this span is done; raises CheckStop()'s errors.
    void Report(double fraction) const {
        CheckStop();
        if (!FState->Callback)
            return;
        const double done = FFrom + (FTo - FFrom) * std::clamp(fraction, 0.0, 1.0);
        const int position = static_cast<int>(std::floor(done * 100));
        if (position > FState->Position) {
            FState->Position = position;
            FState->Callback(position);
        }
    }

  private:
    struct TState {
        TProgressCallback Callback;
        int Position;
    };
    TProgressSpan(std::shared_ptr<TState> state, double from, double to)
        : FState(std::move(state)), FFrom(from), FTo(to) {}

    std::shared_ptr<TState> FState;
    double FFrom = 0;
    double FTo = 1;
};

}  // namespace quenlox
