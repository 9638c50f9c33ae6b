#pragma once

#include "platform/engine_run_options.h"
#include "platform/ytdlp_output.h"
#include "platform/ytdlp_runner.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace kestrune {

// The engine's output template for a target path stem. "%" is the engine's
// template character, so every "%" of the stem is doubled to stand for
// itself; a title holding "%(" would otherwise make the engine refuse the
// whole template.
QString output_template(const QString &output_stem);

// The argument list that has the engine download the one address with the
// given options. The address comes after "--", so no address can become an
// option.
QStringList download_arguments(const EngineRunOptions &options, const QString &url);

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
