#pragma once

#include "platform/engine_run_options.h"
#include "platform/failure_cause.h"
#include "platform/ytdlp_output.h"
#include "platform/ytdlp_runner.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace kestrune {

// The folder, inside the download directory, where the engine keeps what
// it has not finished: partial downloads, the video an audio extraction
// reads, the audio being extracted. Only a finished file is moved out of it,
// so that nothing cut short (by a quit, a crash or a power cut) ever lies
// under a finished file's name, and a partial download is resumed from it.
inline constexpr QStringView UNFINISHED_FOLDER = u".kestrune-unfinished";

// The endings yt-dlp leaves on a download it has not finished (yet). Both are
// five characters long.
inline constexpr std::array<QStringView, 2> UNFINISHED_SUFFIXES{u".part", u".ytdl"};

// yt-dlp reads its output template as a template after expanding "~" and
// environment variables in it ("$HOME", "${PATH}", and "%NAME%" on Windows),
// and no escape covers all of them in every version. So the title and the
// download directory never enter the template: yt-dlp runs in the download
// directory and writes under a staging name made only of ASCII letters,
// digits and "-", and the finished files are renamed to the title's name.
// The staging name is the same for the same name, so that an interrupted
// download resumes from its ".part" file.
QString staging_name(const QString &file_name);

// The name of the note, in the unfinished folder, that lists the finished
// files of a staging name kept there because their own names were taken.
QString kept_note_name(const QString &staging_name);

// Names the finished download of `output_stem` that waits in the unfinished
// folder because a file the program did not write has its name: under the
// first numbered name whose files are all free, `numbered(ending, number)`
// giving the file name of each of its files ("Title (2).mp4"; an empty
// ending gives the stem's name). Nothing is ever replaced. The new output
// stem (directory and name without ending), or why it could not be done.
struct KeptBoth {
    QString stem;
    QString error;
};
KeptBoth keep_both(const QString &output_stem,
                   const std::function<QString(const QString &ending, int number)> &numbered);

// The engine's output template for a staging name: relative, so the file
// lands in the directory the engine runs in.
QString output_template(const QString &staging_name);

// The argument list that has the engine download the one address with the
// given options, to be run in the directory of the options' output stem. The
// address comes after "--", so no address can become an option. The extras
// are given as the engine released on that date takes them (an unknown date
// counts as the oldest supported release).
QStringList download_arguments(const EngineRunOptions &options, const QString &url,
                               const std::optional<QDate> &engine_release = std::nullopt);

// The browsers whose cookies the engine can read ("firefox", "chrome", ...).
const QStringList &cookie_browsers();

// Why the engine cannot be given this cookie source (no file named, a
// browser it does not know, a profile it would read as something else);
// empty when it can.
QString cookie_source_problem(const CookieSource &source);

// The engine's configuration lines for a cookie source: "--cookies" with the
// file, or "--cookies-from-browser" with the browser and profile; empty for
// no cookies and for a source with a problem.
QByteArray cookie_options(const CookieSource &source);

// The options the engine reads from its standard input rather than from its
// argument list or environment, which every local user can read (ps,
// /proc/PID/cmdline): the proxy address, which may carry a user name and
// password, and where the cookies are, which are a signed-in session. Empty
// when there are none; download_arguments() then does not ask for them.
QByteArray private_options(const EngineRunOptions &options);

// What a finished download left, beyond "the file is there".
struct WrittenFiles {
    // The names of the finished files, main file first, then in name order:
    // the media file, subtitles beside it, one file per chapter.
    QStringList files;
    bool subtitles_embedded = false;
    bool metadata_embedded = false;
    bool thumbnail_embedded = false;
    // SponsorBlock segments found for the video, and whether they were cut
    // out (else they were marked as chapters).
    int sponsor_segments = 0;
    bool sponsor_segments_removed = false;
    // Whatever the user should know about how the file was made, in words.
    QStringList notes;

    bool operator==(const WrittenFiles &) const = default;
};

// Takes in one line of the engine's standard output: its post-processors say
// there what they did ("[EmbedThumbnail] ffmpeg: Adding thumbnail to …").
void note_engine_line(WrittenFiles &written, QByteArrayView line);

// The tool tip of a finished row: each file written, then what went into
// the file ("subtitles embedded", "thumbnail embedded", "3 sponsor segments
// removed") and the notes, one per line.
QString finished_tool_tip(const WrittenFiles &written);

// The audio stream of a finished audio-only download, as ffprobe reads it.
struct AudioStream {
    QString codec; // ffprobe's codec name: "aac", "mp3", "opus", "vorbis"
    int kbps = 0;  // 0 when unknown
};

// What to do with a finished audio-only download for the bitrate the user
// chose. The engine copies a stream that is already in the target codec
// whatever its bitrate; an AAC or MP3 encoder at the chosen bitrate comes
// close to it. Opus and Vorbis encode at a variable bitrate that cannot be
// told apart from a copy, so they are kept as they are.
enum class AudioBitrateStep {
    Keep,
    CopiedBelow, // copied from a source below the choice: re-encoding adds nothing
    ConvertDown, // copied from a source above the choice: encode at the choice
};
AudioBitrateStep audio_bitrate_step(const AudioStream &result, const QString &target_codec,
                                    int chosen_kbps);

// The note for a stream copied as it is from below the chosen bitrate.
QString copied_below_note(const AudioStream &source, int chosen_kbps);

// Removes the unfinished folder of a download directory if nothing is in it
// (rmdir: never when another download is writing into it).
void remove_empty_unfinished_folder(const QString &download_directory);

// How one download of the engine ended.
struct DownloadOutcome {
    enum class Kind {
        Succeeded, // the file is complete, audio extraction included
        Failed,    // reason says why, in words for the user
        Stopped,   // stopped from outside, the program is quitting
    };

    Kind kind = Kind::Failed;
    QString reason;
    // For a failure: whether and how trying again may help.
    RetryClass retry_class = RetryClass::None;
    // Failed because a file the program did not write already has the
    // finished file's name. That file was left alone; the finished download
    // waits in the unfinished folder at kept_file, and a later download of
    // the same name takes it from there instead of fetching it again.
    bool name_taken = false;
    QString taken_name{}; // the full path that was taken
    QString kept_file{};
    // For a download that succeeded: what it wrote.
    WrittenFiles written = {};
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
    DownloadOutcome finish(DownloadOutcome named);
    DownloadOutcome convert_container();
    // Re-encodes an audio-only download that the engine copied at a bitrate
    // other than the chosen one, or notes why it stays as it is.
    DownloadOutcome honour_audio_bitrate(WrittenFiles written);
    // Runs an FFmpeg program to its end, or until the download is stopped.
    YtDlpResult::Outcome run_tool(const QString &program, const QStringList &arguments,
                                  const YtDlpRunner::LineHandler &on_line = {});

    EngineRunOptions options_;
    YtDlpRunner runner_;
    std::atomic<bool> stopped_{false};
};

} // namespace kestrune
