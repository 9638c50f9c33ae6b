#pragma once

#include "platform/media_engine_options.h"

#include <QString>

#include <optional>

namespace kestrune {

// Removes every ANSI escape sequence (colour codes and the like) from text.
// An ESC that starts no complete sequence stays.
QString strip_ansi_escapes(const QString &text);

// The number in a cleaned percentage text: "%" removed at both ends, white
// space around the number allowed. Nothing for anything that is not a finite
// decimal number.
std::optional<double> parse_percent(const QString &percent_text);

// The shortest text that reads back as the same double: plain decimal with
// at least one digit after the point ("100.0", "45.3"), exponent form for
// non-zero magnitudes below 1e-4 and from 1e16 up ("1e-05", "1.5e+16").
QString shortest_round_trip(double value);

// The text of the "Progress" cell for one engine record: the percentage and
// " %". Nothing unless the record is "downloading" with a numeric percentage.
std::optional<QString> progress_text(const ProgressRecord &record);

} // namespace kestrune
