#pragma once

#include <functional>

class QWidget;

namespace kestrune {

// Runs `work` once, soon after `window` has painted for the first time:
// what start-up can leave until the window is on the screen waits for this.
// Nothing runs for a window that is never shown.
void after_first_paint(QWidget *window, std::function<void()> work);

} // namespace kestrune
