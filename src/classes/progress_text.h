#pragma once

#include "platform/engine_run_options.h"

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

// A transfer rate in binary units: "512 B/s", "2.4 MiB/s". Whole bytes, one
// decimal above them.
QString format_speed(double bytes_per_second);

// Time left as "MM:SS", or "H:MM:SS" from one hour up, with " left".
QString format_time_left(double seconds);

// "2.4 MiB/s, 00:12 left" from a speed and a time left. yt-dlp knows neither
// at the start of a download and only the speed when the size is unknown, so
// a lone known half shows alone; nothing when both are unknown.
std::optional<QString> speed_and_time_left(std::optional<double> bytes_per_second,
                                           std::optional<double> seconds);

// The same for one engine record: its "speed" (bytes per second) and "eta"
// (seconds), either of which may be null. Negative or non-numeric values
// count as unknown.
std::optional<QString> progress_tool_tip(const ProgressRecord &record);

// The percentage of one engine record, when it is "downloading" and has one.
std::optional<double> progress_percent(const ProgressRecord &record);
// "45.3 %": the shortest round-trip form of a percentage and " %".
QString progress_text(double percent);

// The text of the "Progress" cell for one engine record: the percentage and
// " %". Nothing unless the record is "downloading" with a numeric percentage.
std::optional<QString> progress_text(const ProgressRecord &record);

} // namespace kestrune
