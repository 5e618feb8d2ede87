#include "BackgroundJob.h"

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

#include "ProgressBarForm.h"
#include "util/StopToken.h"

namespace quenlox::app {

namespace {

/// How often the bar follows the work's reports.
constexpr int kPollMilliseconds = 15;

/// What the worker tells the calling thread: flags set on that thread by messages the
/// worker posts, each of which may be handled while the progress window paints, before
/// the loop runs.
class TWorkerMessages {
  public:
    /// From the worker: `flag` is set on the loop's thread, and the loop quits.
    void Post(bool& flag) {
        QMetaObject::invokeMethod(
            &FLoop,
            [this, &flag] {
                flag = true;
                FLoop.quit();
            },
            Qt::QueuedConnection);
    }
    /// On the calling thread: runs the loop until `flag` is set.
    void WaitFor(const bool& flag) {
        while (!flag) FLoop.exec();
    }

  private:
    QEventLoop FLoop;
};

}  // namespace

void RunInBackground(TProgressBarForm& progress, int from, int to,
                     const std::function<void(const quenlox::TProgressCallback&)>& work,
                     const TBackgroundFollowUp& followUp) {
    quenlox::TStopToken token;
    if (progress.CancelRequested())
        token.RequestStop();
    const QMetaObject::Connection cancel = QObject::connect(&progress, &TProgressBarForm::Cancelled,
                                                            [&token] { token.RequestStop(); });

    std::atomic<int> reported{-1};
    std::exception_ptr failure, thenFailure, meanwhileFailure;
    TWorkerMessages messages;
    bool workEnded = false;
    bool ended = false;
    std::thread worker([&] {
        quenlox::TStopScope scope(&token);
        try {
            work([&reported](int position) {
                reported.store(position, std::memory_order_relaxed);
                quenlox::CheckStop();
            });
        } catch (...) {
            failure = std::current_exception();
        }
        const bool follow = !failure && followUp.Then;
        messages.Post(workEnded);
        if (follow) {
            try {
                followUp.Then();
            } catch (...) {
                thenFailure = std::current_exception();
            }
        }
        messages.Post(ended);
    });
    // The work runs while the window is shown and painted.
    if (!progress.isVisible())
        progress.ShowAndPaint();

    QTimer poll;
    poll.setInterval(kPollMilliseconds);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const int position = reported.load(std::memory_order_relaxed);
        if (position >= 0)
            progress.SetPosition(from + (to - from) * position / 100);
    });
    poll.start();
    messages.WaitFor(workEnded);
    poll.stop();
    const int position = reported.load(std::memory_order_relaxed);
    if (position >= 0 && !failure)
        progress.SetPosition(from + (to - from) * position / 100);
    if (!failure && followUp.Meanwhile) {
        try {
            followUp.Meanwhile([&] {
                messages.WaitFor(ended);
                if (thenFailure)
                    std::rethrow_exception(thenFailure);
            });
        } catch (...) {
            meanwhileFailure = std::current_exception();
        }
    }
    messages.WaitFor(ended);
    worker.join();
    QObject::disconnect(cancel);
    for (const std::exception_ptr& error : {failure, thenFailure, meanwhileFailure})
        if (error)
            std::rethrow_exception(error);
}

bool RunUntilCancelled(TProgressBarForm& progress, const std::function<void()>& work,
                       std::string* cancelMessage) {
    try {
        work();
    } catch (const std::exception& error) {
        progress.close();
        if (!progress.CancelRequested())
            throw;
        if (cancelMessage != nullptr)
            *cancelMessage = error.what();
        return false;
    } catch (...) {
        progress.close();
        throw;
    }
    progress.close();
    return true;
}

}  // namespace quenlox::app
