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

}  // namespace

void RunInBackground(TProgressBarForm& progress, int from, int to,
                     const std::function<void(const quenlox::TProgressCallback&)>& work) {
    quenlox::TStopToken token;
    if (progress.CancelRequested())
        token.RequestStop();
    const QMetaObject::Connection cancel = QObject::connect(&progress, &TProgressBarForm::Cancelled,
                                                            [&token] { token.RequestStop(); });

    std::atomic<int> reported{-1};
    std::exception_ptr failure;
    QEventLoop loop;
    // Set on this thread by the worker's last message: that message may be handled while
    // the progress window paints, before the loop runs.
    bool ended = false;
    std::thread worker([&] {
        {
            quenlox::TStopScope scope(&token);
            try {
                work([&reported](int position) {
                    reported.store(position, std::memory_order_relaxed);
                    quenlox::CheckStop();
                });
            } catch (...) {
                failure = std::current_exception();
            }
        }
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                ended = true;
                loop.quit();
            },
            Qt::QueuedConnection);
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
    if (!ended)
        loop.exec();
    poll.stop();
    worker.join();
    QObject::disconnect(cancel);
    const int position = reported.load(std::memory_order_relaxed);
    if (position >= 0 && !failure)
        progress.SetPosition(from + (to - from) * position / 100);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace quenlox::app
