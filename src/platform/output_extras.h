#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrune {

// What a download writes besides the bare media file: subtitles, embedded
// metadata and thumbnail, chapters, SponsorBlock segments, the file date and
// a speed limit. Everything is off by default, which leaves the engine's
// arguments exactly as they were before any of it existed.
struct OutputExtras {
    enum class Subtitles {
        Off,
        Beside,   // .srt files next to the media file
        Embedded, // subtitle tracks inside the media file
    };
    enum class Chapters {
        Off,
        Embedded, // chapter marks inside the media file
        Split,    // embedded, and one more file per chapter
    };
    enum class SponsorBlock {
        Off,
        Mark,   // the segments become chapters
        Remove, // the segments are cut out
    };
    enum class FileDate {
        EngineDefault, // whatever the engine in use does
        DownloadTime,  // the time the file was written
        UploadDate,    // the server's Last-Modified date
    };

    Subtitles subtitles = Subtitles::Off;
    // Language codes such as "en" and "de" (the engine takes regular
    // expressions such as "en.*" too), or "all". Empty means "all".
    QStringList subtitle_languages;
    bool automatic_captions = false;
    bool embed_metadata = false;
    bool embed_thumbnail = false;
    Chapters chapters = Chapters::Off;
    SponsorBlock sponsorblock = SponsorBlock::Off;
    // SponsorBlock categories to act on ("sponsor", "intro", …). Empty means
    // "sponsor".
    QStringList sponsorblock_categories;
    FileDate file_date = FileDate::EngineDefault;
    // Bytes per second; 0 for no limit.
    qint64 rate_limit = 0;

    bool operator==(const OutputExtras &) const = default;
};

// The choices of OutputExtras that an engine version may or may not take.
enum class ExtraOption {
    Subtitles,
    AutomaticCaptions,
    EmbedMetadata,
    EmbedThumbnail,
    Chapters,
    SplitChapters,
    SponsorBlock,
    FileDate,
    RateLimit,
};

// The oldest yt-dlp the program supports; an engine whose release date is
// unknown is taken for this one, so that it is given nothing it may refuse.
QDate oldest_supported_engine();

// Why the engine released on that date cannot do the option ("needs a newer
// yt-dlp"), or empty when it can.
QString extra_option_problem(ExtraOption option, const std::optional<QDate> &engine_release);

// The SponsorBlock categories the engine knows, in the engine's order.
QStringList sponsorblock_categories(const std::optional<QDate> &engine_release);
// Every category the program knows of, whichever engine takes it.
QStringList all_sponsorblock_categories();

// Why the engine cannot act on this SponsorBlock category, or empty.
QString sponsorblock_category_problem(const QString &category,
                                      const std::optional<QDate> &engine_release);

// "en, de" gives {"en", "de"}; anything that is not a language code or a
// simple pattern of one ("en.*", "-live_chat") is dropped.
QStringList subtitle_languages_from_text(const QString &text);

// A speed limit as the user types it ("500K", "4.2M", "1000"): bytes per
// second, or nothing for a text that names no positive rate.
std::optional<qint64> rate_from_text(const QString &text);
// The rate in the same form, "500K" rather than "512000".
QString rate_text(qint64 bytes_per_second);

// The engine arguments for the extras, for the engine released on that date
// (see oldest_supported_engine for an unknown one): what it cannot do is
// left out. `staging_name` is the name the engine writes under (see
// staging_name() in media_engine.h); the files split from chapters are
// written under it too, so that they are renamed with the main file.
QStringList extras_arguments(const OutputExtras &extras, const std::optional<QDate> &engine_release,
                             const QString &staging_name);

// The extras as one line of JSON, to be kept as one settings value, and
// back. Reading ignores unknown keys and values and keeps the default of
// whatever is missing or unreadable.
QString extras_to_json(const OutputExtras &extras);
OutputExtras extras_from_json(const QString &json);

} // namespace kestrune
