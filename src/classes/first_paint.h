#pragma once

#include <functional>

class QWidget;

namespace kestrune {

// Runs `work` once, soon after `window` has painted for the first time:
// what start-up can leave until the window is on the screen waits for this.
// Nothing runs for a window that is never shown.
void after_first_paint(QWidget *window, std::function<void()> work);

// Qt's raster painting spreads each large fill over the global thread pool,
// making the pool's threads at the first such fill and waking them for each
// one after: a first paint spent longer starting and waking threads than
// filling. Until `window` has painted (or a second has passed, should it not
// paint) the pool keeps one thread, which does the first paint's fills in
// turn; then it has its own count again, for every later paint.
void fill_on_one_thread_until_painted(QWidget *window);

} // namespace kestrune
