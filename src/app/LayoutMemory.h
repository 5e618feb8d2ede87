#pragma once
// The window's size and the positions of its splitters, kept between runs in the
// program's settings ("Window/Geometry", "Window/Splitters/<splitter's object name>").

class QWidget;

namespace quenlox::app {

/// Gives `window` the size and splitter positions of the last run, if there was one;
/// returns whether there was.
bool RestoreLayout(QWidget* window);
/// Remembers the window's size and the positions of its named splitters.
void SaveLayout(const QWidget* window);

}  // namespace quenlox::app
