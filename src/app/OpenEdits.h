#pragma once
// A cell editor that is still open holds text the grid has not taken yet. Every command
// that reads the window's inputs first commits such an editor, so a shortcut (Alt+N,
// Ctrl+S) or a toolbar button, which leave the focus where it is, reads what the user
// sees.

class QWidget;

namespace quenlox::app {

/// Commits and closes the open cell editor of every item view inside `root`'s window.
void CommitOpenEdits(QWidget* root);

}  // namespace quenlox::app
