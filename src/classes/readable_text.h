#pragma once

#include <QString>

namespace kestrune {

// The widest line of a wrapped tool tip, in characters: about what a reader
// takes in at a glance.
constexpr int TOOL_TIP_LINE_LENGTH = 60;

// A tool tip text broken into lines of at most `line_length` characters at
// spaces, so that a long title or explanation never becomes one line across
// the screen. Line breaks already there stay; a word longer than a line (a
// link, a title without spaces) is cut into pieces. Rich text is left to the
// tool tip, which wraps it by itself.
QString wrapped_tool_tip(const QString &text, int line_length = TOOL_TIP_LINE_LENGTH);

// What a screen reader says of a "Progress" cell: "downloading, 45 %" for
// a percentage report ("45.3 %"), "Failed: " and the reason for a failure,
// the cell's own text otherwise ("Complete", "Queued", "Paused").
QString spoken_progress(const QString &text, const QString &reason = {});

} // namespace kestrune
