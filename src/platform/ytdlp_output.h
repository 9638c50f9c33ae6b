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

// --- titles ---

// A title is text from anyone: what the program keeps of one, in UTF-16
// code units. Longer titles are cut where they arrive, so that the memory a
// listing takes stays in proportion to what the table shows.
inline constexpr qsizetype MAX_TITLE_LENGTH = 1000;

// The characters that change how the text around them is shown or that are
// no text at all: C0 and C1 controls (U+0000–U+001F, U+007F–U+009F), the
// bidirectional marks, embeddings, overrides and isolates (U+200E, U+200F,
// U+202A–U+202E, U+2066–U+2069), the byte order mark U+FEFF, and a surrogate
// code unit that is not one half of a pair.
bool is_hidden_or_broken(QStringView text, qsizetype at);

// The title as the program shows it and names files after it: a surrogate
// that is not one half of a pair, and a control that is no white space,
// become U+FFFD (as bytes that are not UTF-8 do); tab, line and page breaks
// become a space; the bidirectional formatting characters and U+FEFF are
// removed; and the text is cut to MAX_TITLE_LENGTH without parting a
// surrogate pair. A title without any of these comes back unchanged.
QString neutral_title(QStringView title);

// One entry of a listing ("-j --flat-playlist", one JSON object a line) or
// the details of one video ("-J"): the object the line holds, or nothing for
// a line that is not one JSON object.
std::optional<QJsonObject> parse_listing_line(QByteArrayView line);

} // namespace kestrune
