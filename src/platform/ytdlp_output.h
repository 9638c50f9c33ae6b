#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Reading what yt-dlp prints: a line buffer that turns the chunks of a pipe
// into whole lines, and one small pure function per kind of line. The runner
// and the tests read output through the same functions.

namespace kestrune {

// Chunks in, whole lines out. A line ends at "\n", at "\r\n" or at a lone
// "\r" (a terminal progress line); the break itself is not part of the line.
// A "\r" at the very end of a chunk waits for the next one, which may begin
// with the "\n" of the same break.
class LineBuffer {
public:
    // Every line the chunk completes, in order.
    QList<QByteArray> feed(QByteArrayView chunk);
    // The last line when the output ended without a line break; nothing when
    // it ended with one. Leaves the buffer empty.
    std::optional<QByteArray> finish();

private:
    QByteArray pending_;
};

// --- standard error ---

// The text of an "ERROR: " line without that prefix; nothing for any other
// line.
std::optional<QString> error_line_text(QStringView line);

// What one error text of yt-dlp says went wrong.
struct EngineError {
    enum class Kind {
        HttpStatus,  // "HTTP Error <code>: <reason>"
        Unavailable, // the site's texts for a video that is gone, private or blocked
        Other,       // anything else; the text says what
    };

    Kind kind = Kind::Other;
    int http_code = 0;
    QString http_reason;
};

EngineError classify_error_text(const QString &text);

// --- standard output ---

// Prefix of the lines that carry a progress record on the engine's standard
// output; everything else the engine prints there is chatter.
inline constexpr auto PROGRESS_MARKER = "kestrune-progress:";

// The progress record carried by one line of standard output ("status",
// "_percent_str" and whatever else the engine reports), or nothing for any
// other line.
std::optional<QJsonObject> parse_progress_line(QByteArrayView line);

// One entry of a listing ("-j --flat-playlist", one JSON object a line) or
// the details of one video ("-J"): the object the line holds, or nothing for
// a line that is not one JSON object.
std::optional<QJsonObject> parse_listing_line(QByteArrayView line);

} // namespace kestrune
