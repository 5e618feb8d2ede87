#pragma once
// Long work of a page (the sweep behind Next) on a thread of its own, so the progress
// window paints and its Cancel button works while a formula runs. The calling (GUI)
// thread keeps its event loop turning until the work ends; the progress window is
// application-modal meanwhile, so nothing else in the window can touch what the work
// uses.

#include <QObject>
#include <functional>
#include <string>

#include "model/Thermistor.h"

namespace quenlox::app {

class TProgressBarForm;

/// Work that follows a background job's work (see RunInBackground).
struct TBackgroundFollowUp {
    /// On the worker thread, under the job's stop token; must not touch widgets.
    std::function<void()> Then;
    /// On the calling thread meanwhile; `awaitThen` waits for Then.
    std::function<void(const std::function<void()>& awaitThen)> Meanwhile;
};

/// Runs `work` on a new thread under a stop token (current for that thread through a
/// TStopScope) whose stop Cancel requests. The work reports 0..100 through its callback,
/// which also checks the token, so a cancel ends the work at its next report at the
/// latest; the bar shows the report mapped onto `from`..`to`. A progress window not shown
/// yet is shown and painted once the work has started, so the two overlap. Returns when
/// the work has ended; its error, including "The sweep was cancelled", is raised again
/// here. `work` must not touch widgets; a formula's ShowMessage is collected by its
/// handler and shown once the work is over.
///
/// With a follow-up, once `work` has ended well its `Then` runs on the worker thread while
/// this thread runs `Meanwhile`. `Meanwhile` is given a call that waits for `Then` to end
/// and raises its error; either way the job returns only when both are over, raising the
/// first error of `work`, `Then` and `Meanwhile` in that order.
void RunInBackground(TProgressBarForm& progress, int from, int to,
                     const std::function<void(const quenlox::TProgressCallback&)>& work,
                     const TBackgroundFollowUp& followUp = {});

/// Runs `work` (which shows `progress`, as RunInBackground does) and closes the window
/// after it. False when Cancel ended the work: its error, "The sweep was cancelled", is then
/// put into `cancelMessage` (if given) instead of raised; any other error is raised.
bool RunUntilCancelled(TProgressBarForm& progress, const std::function<void()>& work,
                       std::string* cancelMessage = nullptr);

}  // namespace quenlox::app
