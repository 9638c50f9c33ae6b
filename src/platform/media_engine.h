#pragma once

#include "platform/engine_run_options.h"
#include "platform/ytdlp_runner.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace kestrune {

// Prefix of the lines that carry a progress record on the engine's standard
// output; everything else the engine prints there is chatter.
inline constexpr auto PROGRESS_MARKER = "kestrune-progress:";

// yt-dlp reads its output template as a template after expanding "~" and
// environment variables in it ("$HOME", "${PATH}", and "%NAME%" on Windows),
// and no escape covers all of them in every version. So the title and the
// download directory never enter the template: yt-dlp runs in the download
// directory and writes under a staging name made only of ASCII letters,
// digits and "-", and the finished files are renamed to the title's name.
// The staging name is the same for the same name, so that an interrupted
// download resumes from its ".part" file.
QString staging_name(const QString &file_name);

// The engine's output template for a staging name: relative, so the file
// lands in the directory the engine runs in.
QString output_template(const QString &staging_name);

// The argument list that has the engine download the one address with the
// given options, to be run in the directory of the options' output stem. The
// address comes after "--", so no address can become an option.
QStringList download_arguments(const EngineRunOptions &options, const QString &url);

// The progress record carried by one line of the engine's standard output,
// or nothing for any other line.
std::optional<ProgressRecord> parse_progress_line(QByteArrayView line);

// How one download of the engine ended.
struct DownloadOutcome {
    enum class Kind {
        Succeeded, // the file is complete, audio extraction included
        Failed,    // reason says why, in words for the user
        Stopped,   // stopped from outside, the program is quitting
    };

    Kind kind = Kind::Failed;
    QString reason;
};

// The media download engine, backed by yt-dlp: downloads one address with
// the options it was made with, in the calling thread, and hands every
// progress record to the options' progress hooks as it comes.
class MediaEngine final {
public:
    // FFmpeg prints nothing while it extracts the audio of a long video, so
    // the engine may stay quiet far longer than while it lists videos.
    static constexpr std::chrono::milliseconds SILENCE_LIMIT{10 * 60 * 1000};

    explicit MediaEngine(EngineRunOptions options);

    DownloadOutcome download(const QString &url);
    // Thread-safe: ends a download under way, which then reports Stopped.
    void stop();

private:
    EngineRunOptions options_;
    YtDlpRunner runner_;
};

} // namespace kestrune
