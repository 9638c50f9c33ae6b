#include "platform/media_engine.h"

#include "platform/download_failure_text.h"
#include "platform/file_moves.h"
#include "platform/program_locator.h"
#include "platform/tool_inventory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// A target path stem as the directory the engine runs in (with its trailing
// separator, so that "/" stays the root; empty for the current directory)
// and the name the finished file takes.
struct StemParts {
    QString directory;
    QString name;
};

StemParts split_stem(const QString &stem) {
    const qsizetype cut = QDir::fromNativeSeparators(stem).lastIndexOf(u'/') + 1;
    return {stem.first(cut), stem.sliced(cut)};
}

bool unfinished(const QString &entry) {
    return std::any_of(UNFINISHED_SUFFIXES.begin(), UNFINISHED_SUFFIXES.end(),
                       [&entry](QStringView suffix) { return entry.endsWith(suffix); });
}

QDir directory_of(const StemParts &stem) {
    return QDir(stem.directory.isEmpty() ? u"."_s : stem.directory);
}

QDir unfinished_folder_of(const StemParts &stem) {
    return QDir(directory_of(stem).filePath(UNFINISHED_FOLDER.toString()));
}

// A download that failed because another file already has its name.
DownloadOutcome name_taken(const QString &target, const QString &kept_file) {
    DownloadOutcome taken{DownloadOutcome::Kind::Failed,
                          QCoreApplication::translate(
                              "MediaEngine",
                              "A different file already has the name %1; it was left as it is. "
                              "\"Keep both\" in the row's menu saves the download beside it "
                              "under a numbered name.")
                              .arg(QFileInfo(target).fileName())};
    taken.name_taken = true;
    taken.retry_class = RetryClass::NameTaken;
    taken.taken_name = target;
    taken.kept_file = kept_file;
    return taken;
}

// The finished files the engine left in `folder` under the staging name.
QStringList finished_entries(const QDir &folder, const QString &staging) {
    QStringList made =
        folder.entryList({staging + u".*"_s}, QDir::Files | QDir::Hidden | QDir::System);
    made.removeIf([&staging](const QString &entry) {
        return unfinished(entry) || entry == kept_note_name(staging);
    });
    // The media file's ending is one extension; a subtitle's ("en.srt") or a
    // chapter file's ("chapter-001.mp4") is longer. The media file goes
    // first, so that it is named first and listed first.
    std::stable_sort(made.begin(), made.end(), [](const QString &a, const QString &b) {
        return a.count(u'.') < b.count(u'.');
    });
    return made;
}

// The finished files listed in the note of a staging name, when every one of
// them is still in the unfinished folder; nothing otherwise.
QStringList kept_entries(const QDir &unfinished_folder, const QString &staging) {
    QFile note(unfinished_folder.filePath(kept_note_name(staging)));
    if (!note.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList entries = QString::fromUtf8(note.readAll()).split(u'\n', Qt::SkipEmptyParts);
    note.close();
    const bool whole = !entries.isEmpty() &&
                       std::all_of(entries.cbegin(), entries.cend(), [&](const QString &entry) {
                           return entry.startsWith(staging + u'.') && !entry.contains(u'/') &&
                                  QFileInfo(unfinished_folder.filePath(entry)).isFile();
                       });
    if (!whole) {
        note.remove();
        return {};
    }
    return entries;
}

// Moves the finished files `entries` of `from` (the media file, then the
// subtitles and chapter files beside it) to the real name with the same
// ending, and lists the new names in the outcome's written files. Never
// over a file that is already there: the program did not write it (the user
// may have saved something under that name while the video downloaded).
// When a name is taken, that file and the ones not yet moved go to (or stay
// in) the unfinished folder under their staging names, listed in a note, so
// that nothing is lost and the next download of the same name finds them.
DownloadOutcome give_final_names(const StemParts &stem, const QString &staging, const QDir &from,
                                 const QStringList &entries) {
    using Kind = DownloadOutcome::Kind;
    if (entries.isEmpty())
        return {Kind::Failed, u"yt-dlp ended without error but left no finished file."_s};
    const QDir directory = directory_of(stem);
    const QDir unfinished_folder = unfinished_folder_of(stem);
    const auto target_of = [&](const QString &entry) {
        return directory.filePath(stem.name + entry.sliced(staging.size()));
    };
    // The files of one download stay together: a name already taken moves
    // none of them, so that "keep both" later names them all alike.
    qsizetype taken_at = -1;
    qsizetype moved = 0;
    for (qsizetype i = 0; i < entries.size() && taken_at < 0; ++i) {
        if (QFileInfo::exists(target_of(entries[i])))
            taken_at = i;
    }
    for (; taken_at < 0 && moved < entries.size(); ++moved) {
        const MoveResult result =
            move_without_replacing(from.filePath(entries[moved]), target_of(entries[moved]));
        if (result.moved())
            continue;
        if (result.failure != MoveFailure::NameTaken) {
            return {Kind::Failed,
                    QCoreApplication::translate("MediaEngine",
                                                "The finished file could not be renamed to %1: %2")
                        .arg(QDir::toNativeSeparators(target_of(entries[moved])), result.error)};
        }
        // Taken between the look and the move.
        taken_at = moved;
        break;
    }
    if (taken_at < 0) {
        QFile::remove(unfinished_folder.filePath(kept_note_name(staging)));
        DownloadOutcome named{Kind::Succeeded, {}};
        for (const QString &entry : entries)
            named.written.files << stem.name + entry.sliced(staging.size());
        return named;
    }
    DownloadOutcome taken =
        name_taken(target_of(entries[taken_at]), unfinished_folder.filePath(entries[taken_at]));
    const QStringList kept = entries.sliced(moved);
    if (from != unfinished_folder) {
        unfinished_folder.mkpath(u"."_s);
        for (const QString &entry : kept) {
            const MoveResult aside =
                move_replacing(from.filePath(entry), unfinished_folder.filePath(entry));
            if (!aside.moved())
                taken.kept_file = from.filePath(entry); // it stays where it is
        }
    }
    QFile note(unfinished_folder.filePath(kept_note_name(staging)));
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        note.write(kept.join(u'\n').toUtf8() + '\n');
    return taken;
}

// yt-dlp extracts audio straight into its final name inside the unfinished
// folder, and on the next run takes an extraction cut short there for a
// finished one and moves it out. Only what yt-dlp resumes by design (.part,
// .ytdl) is kept from an earlier run of an audio-only download; the rest is
// fetched or made again.
void drop_cut_extraction(const StemParts &stem, const QString &staging) {
    const QDir folder = unfinished_folder_of(stem);
    for (const QString &entry :
         folder.entryList({staging + u".*"_s}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!unfinished(entry))
            QFile::remove(folder.filePath(entry));
    }
}

} // namespace

QString staging_name(const QString &file_name) {
    const QByteArray digest =
        QCryptographicHash::hash(file_name.toUtf8(), QCryptographicHash::Sha256);
    return u"kestrune-"_s + QString::fromLatin1(digest.first(8).toHex());
}

QString kept_note_name(const QString &staging_name) {
    return staging_name + u".kept"_s;
}

QString output_template(const QString &staging_name) {
    return staging_name + u".%(ext)s"_s;
}

KeptBoth keep_both(const QString &output_stem,
                   const std::function<QString(const QString &ending, int number)> &numbered) {
    const StemParts stem = split_stem(output_stem);
    const QString staging = staging_name(stem.name);
    const QDir unfinished_folder = unfinished_folder_of(stem);
    const QStringList kept = kept_entries(unfinished_folder, staging);
    if (kept.isEmpty())
        return {{},
                QCoreApplication::translate(
                    "MediaEngine", "The finished download is no longer in the unfinished folder.")};
    const QDir directory = directory_of(stem);
    // Far more numbers than anyone keeps copies of one video; the bound only
    // ends the search in a folder that fills as fast as it is read.
    constexpr int LAST_NUMBER = 999;
    for (int number = 2; number <= LAST_NUMBER; ++number) {
        QStringList targets;
        for (const QString &entry : kept)
            targets << directory.filePath(numbered(entry.sliced(staging.size()), number));
        if (std::any_of(targets.cbegin(), targets.cend(),
                        [](const QString &target) { return QFileInfo::exists(target); }))
            continue;
        qsizetype moved = 0;
        MoveResult result;
        for (; moved < kept.size(); ++moved) {
            result =
                move_without_replacing(unfinished_folder.filePath(kept[moved]), targets[moved]);
            if (!result.moved())
                break;
        }
        if (moved == kept.size()) {
            QFile::remove(unfinished_folder.filePath(kept_note_name(staging)));
            return {directory.filePath(numbered(QString(), number)), {}};
        }
        // A file took one of the names meanwhile: what was moved goes back,
        // and the next number is tried.
        for (qsizetype back = 0; back < moved; ++back)
            move_without_replacing(targets[back], unfinished_folder.filePath(kept[back]));
        if (result.failure != MoveFailure::NameTaken) {
            return {{},
                    QCoreApplication::translate("MediaEngine",
                                                "The finished file could not be renamed to %1: %2")
                        .arg(QDir::toNativeSeparators(targets[moved]), result.error)};
        }
    }
    return {{},
            QCoreApplication::translate("MediaEngine", "Every numbered name of %1 is taken.")
                .arg(stem.name)};
}

QStringList download_arguments(const EngineRunOptions &options, const QString &url,
                               const std::optional<QDate> &engine_release) {
    // One JSON record per line on standard output, whatever the terminal:
    // that is the only progress form parsed back.
    QStringList arguments{u"--newline"_s, u"--progress"_s, u"--progress-template"_s,
                          u"download:"_s + QString::fromLatin1(PROGRESS_MARKER) + u"%(progress)j"_s,
                          u"--no-playlist"_s};
    // Relative to the download directory, which the engine runs in.
    arguments << u"--paths"_s << u"temp:"_s + UNFINISHED_FOLDER;
    // Format choice and conversion; each option exists in every supported
    // engine version (2023.03.04 on).
    const auto add = [&arguments](const QString &option, const std::optional<QString> &value) {
        if (value)
            arguments << option << *value;
    };
    add(u"-f"_s, options.format);
    add(u"-S"_s, options.format_sort);
    add(u"--merge-output-format"_s, options.merge_output_format);
    add(u"--remux-video"_s, options.remux_video);
    add(u"--recode-video"_s, options.recode_video);
    for (const PostProcessor &step : options.postprocessors) {
        if (step.key != u"FFmpegExtractAudio")
            continue;
        arguments << u"-x"_s;
        if (!step.preferredcodec.isEmpty())
            arguments << u"--audio-format"_s << step.preferredcodec;
        if (!step.preferredquality.isEmpty())
            arguments << u"--audio-quality"_s << step.preferredquality;
    }
    const QString staging = staging_name(split_stem(options.output_stem).name);
    arguments << extras_arguments(options.extras, engine_release, staging);
    // "-" is standard input, read once at start-up as a configuration file.
    if (!private_options(options).isEmpty())
        arguments << u"--config-locations"_s << u"-"_s;
    // The template is the value of "-o" even when it begins with "-".
    arguments << u"-o"_s << output_template(staging);
    arguments << u"--"_s << url;
    return arguments;
}

void note_engine_line(WrittenFiles &written, QByteArrayView line) {
    const QString text = QString::fromUtf8(line);
    if (text.startsWith(u"[EmbedSubtitle] Embedding subtitles in"_s)) {
        written.subtitles_embedded = true;
    } else if (text.startsWith(u"[Metadata] Adding metadata to"_s)) {
        written.metadata_embedded = true;
    } else if (text.startsWith(u"[EmbedThumbnail] "_s) &&
               text.contains(u": Adding thumbnail to"_s)) {
        written.thumbnail_embedded = true;
    } else if (text.startsWith(u"[ModifyChapters] Removing chapters from"_s)) {
        written.sponsor_segments_removed = written.sponsor_segments > 0;
    } else if (text.startsWith(u"[SponsorBlock] Found "_s)) {
        static const QRegularExpression found(u"^\\[SponsorBlock\\] Found (\\d+) segments"_s);
        written.sponsor_segments = found.match(text).captured(1).toInt();
    }
}

QString finished_tool_tip(const WrittenFiles &written) {
    QStringList lines = written.files;
    if (written.subtitles_embedded)
        lines << u"subtitles embedded"_s;
    if (written.metadata_embedded)
        lines << u"metadata embedded"_s;
    if (written.thumbnail_embedded)
        lines << u"thumbnail embedded"_s;
    if (written.sponsor_segments > 0) {
        const QString segments = written.sponsor_segments == 1
                                     ? u"1 sponsor segment"_s
                                     : u"%1 sponsor segments"_s.arg(written.sponsor_segments);
        lines << segments +
                     (written.sponsor_segments_removed ? u" removed"_s : u" marked as chapters"_s);
    }
    lines << written.notes;
    return lines.join(u'\n');
}

namespace {

// ffprobe's codec name for the codec the user chose, where its encoder keeps
// close to the chosen bitrate so that a stream far from it can only have
// been copied. Empty for the rest: the lossless codecs, and Opus and Vorbis,
// whose variable bitrate strays as far from the choice as a copy would.
QString probed_codec_name(const QString &target_codec) {
    if (target_codec == u"m4a" || target_codec == u"aac")
        return u"aac"_s;
    if (target_codec == u"mp3")
        return target_codec;
    return {};
}

} // namespace

AudioBitrateStep audio_bitrate_step(const AudioStream &result, const QString &target_codec,
                                    int chosen_kbps) {
    const QString codec = probed_codec_name(target_codec);
    if (codec.isEmpty() || result.codec != codec || chosen_kbps <= 0 || result.kbps <= 0)
        return AudioBitrateStep::Keep;
    // The encoder lands near the chosen bitrate; a stream a quarter away
    // from it was copied.
    if (result.kbps < chosen_kbps * 3 / 4)
        return AudioBitrateStep::CopiedBelow;
    if (result.kbps > chosen_kbps * 5 / 4)
        return AudioBitrateStep::ConvertDown;
    return AudioBitrateStep::Keep;
}

QString copied_below_note(const AudioStream &source, int chosen_kbps) {
    return QCoreApplication::translate("MediaEngine",
                                       "The source's audio (%1, %2 kb/s) was copied as it is: "
                                       "re-encoding it at %3 kbps would add nothing.")
        .arg(source.codec.toUpper(), QString::number(source.kbps), QString::number(chosen_kbps));
}

void remove_empty_unfinished_folder(const QString &download_directory) {
    // rmdir fails on a folder with anything in it, which is what keeps the
    // files of another download running into it safe.
    QDir(download_directory.isEmpty() ? u"."_s : download_directory)
        .rmdir(UNFINISHED_FOLDER.toString());
}

namespace {

// One option and its value as a line of the engine's configuration. The
// engine splits its configuration as a POSIX shell would, without expanding
// anything: inside double quotes only a backslash and a double quote need a
// backslash before them, and a line break or "#" is part of the value.
QByteArray config_line(const QString &option, const QString &value) {
    QString quoted = value;
    quoted.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return (option + u" \""_s + quoted + u"\"\n"_s).toUtf8();
}

// The first audio stream of a file from ffprobe's JSON answer; an empty
// codec when it names none.
AudioStream audio_stream_of(const QByteArray &probe_json) {
    const QJsonObject info = QJsonDocument::fromJson(probe_json).object();
    const QJsonObject stream = info[u"streams"_s].toArray().at(0).toObject();
    AudioStream audio{stream[u"codec_name"_s].toString(),
                      stream[u"bit_rate"_s].toString().toInt() / 1000};
    // Ogg streams have no bitrate of their own; the file's is near it.
    if (audio.kbps == 0)
        audio.kbps = info[u"format"_s].toObject()[u"bit_rate"_s].toString().toInt() / 1000;
    return audio;
}

// The FFmpeg encoder and muxer that write the codec at a chosen bitrate.
std::pair<QString, QString> encoder_and_muxer(const QString &probed_codec) {
    if (probed_codec == u"aac")
        return {u"aac"_s, u"ipod"_s};
    if (probed_codec == u"mp3")
        return {u"libmp3lame"_s, u"mp3"_s};
    if (probed_codec == u"opus")
        return {u"libopus"_s, u"opus"_s};
    return {u"libvorbis"_s, u"ogg"_s};
}

} // namespace

const QStringList &cookie_browsers() {
    // "whale" is known from yt-dlp 2024 on; older releases refuse it with
    // their own error.
    static const QStringList browsers{u"brave"_s,  u"chrome"_s,  u"chromium"_s,
                                      u"edge"_s,   u"firefox"_s, u"opera"_s,
                                      u"safari"_s, u"vivaldi"_s, u"whale"_s};
    return browsers;
}

QString cookie_source_problem(const CookieSource &source) {
    switch (source.kind) {
    case CookieSource::Kind::None:
        return {};
    case CookieSource::Kind::File:
        return source.file.isEmpty()
                   ? QCoreApplication::translate("MediaEngine", "No cookies file was chosen.")
                   : QString();
    case CookieSource::Kind::Browser:
        break;
    }
    if (!cookie_browsers().contains(source.browser))
        return QCoreApplication::translate("MediaEngine",
                                           "yt-dlp cannot read the cookies of \"%1\".")
            .arg(source.browser);
    // The engine reads "BROWSER:PROFILE::CONTAINER"; a profile holding "::"
    // would name a container, and one with space around it loses it.
    if (source.profile.contains(u"::"_s) || source.profile != source.profile.trimmed())
        return QCoreApplication::translate("MediaEngine",
                                           "The browser profile \"%1\" cannot be passed to yt-dlp.")
            .arg(source.profile);
    return {};
}

QByteArray cookie_options(const CookieSource &source) {
    if (!cookie_source_problem(source).isEmpty())
        return {};
    switch (source.kind) {
    case CookieSource::Kind::None:
        return {};
    case CookieSource::Kind::File:
        return config_line(u"--cookies"_s, source.file);
    case CookieSource::Kind::Browser:
        return config_line(u"--cookies-from-browser"_s,
                           source.profile.isEmpty() ? source.browser
                                                    : source.browser + u':' + source.profile);
    }
    return {};
}

QByteArray private_options(const EngineRunOptions &options) {
    QByteArray lines;
    if (options.proxy)
        lines += config_line(u"--proxy"_s, *options.proxy);
    lines += cookie_options(options.cookies);
    return lines;
}

DownloadOutcome MediaEngine::convert_container() {
    const QString container = *options_.final_container;
    const QString target = options_.output_stem + u'.' + container;
    if (QFileInfo::exists(target))
        return {DownloadOutcome::Kind::Succeeded, {}}; // the site offers it
    const QString source = options_.output_stem + u".mp4"_s;
    if (!QFileInfo::exists(source)) {
        return {DownloadOutcome::Kind::Failed,
                u"yt-dlp left no MP4 file to convert to "_s + container + u'.'};
    }
    // Written under a name that the completion test takes for unfinished.
    const QString partial = target + u".part"_s;
    const QStringList input{u"-nostdin"_s, u"-v"_s,   u"error"_s,  u"-y"_s,   u"-i"_s,
                            source,        u"-map"_s, u"0:v:0?"_s, u"-map"_s, u"0:a:0?"_s};
    const QStringList output{u"-f"_s, container, partial};
    // FFmpeg runs like the engine, through the runner: in a process group
    // of its own that the engine guard ends should the program be killed,
    // and ended by stop(). Its paths are as the program sees them.
    const QString ffmpeg = locate_program(Program::FFmpeg);
    runner_.set_program(ffmpeg);
    runner_.set_working_directory({});
    runner_.set_standard_input({});
    YtDlpResult::Outcome ended = YtDlpResult::Outcome::Missing;
    const auto run_ffmpeg = [&](const QStringList &codecs) {
        if (ffmpeg.isEmpty())
            return false;
        ended = runner_.run(input + codecs + output).outcome;
        return ended == YtDlpResult::Outcome::Succeeded;
    };
    // The streams as they are where the container takes them (H.264 and
    // AAC), re-encoded into those where it does not.
    const bool converted = run_ffmpeg({u"-c"_s, u"copy"_s}) ||
                           (ended != YtDlpResult::Outcome::Stopped &&
                            run_ffmpeg({u"-c:v"_s, u"libx264"_s, u"-c:a"_s, u"aac"_s}));
    if (!converted) {
        QFile::remove(partial);
        if (ended == YtDlpResult::Outcome::Stopped || stopped_)
            return {DownloadOutcome::Kind::Stopped, {}};
        return {
            DownloadOutcome::Kind::Failed,
            QCoreApplication::translate("MediaEngine", "FFmpeg could not convert the video to %1.")
                .arg(container)};
    }
    if (const MoveResult moved = move_without_replacing(partial, target); !moved.moved()) {
        QFile::remove(partial);
        // The video it was made from stays under its own name.
        if (moved.failure == MoveFailure::NameTaken)
            return name_taken(target, source);
        return {DownloadOutcome::Kind::Failed,
                QCoreApplication::translate("MediaEngine",
                                            "The converted file could not be renamed: %1")
                    .arg(moved.error)};
    }
    QFile::remove(source);
    return {DownloadOutcome::Kind::Succeeded, {}};
}

YtDlpResult::Outcome MediaEngine::run_tool(const QString &program, const QStringList &arguments,
                                           const YtDlpRunner::LineHandler &on_line) {
    // Through the runner, like the engine: in a process group of its own
    // that the engine guard ends should the program be killed, and ended by
    // stop(). Its paths are as the program sees them.
    if (program.isEmpty())
        return YtDlpResult::Outcome::Missing;
    runner_.set_program(program);
    runner_.set_working_directory({});
    runner_.set_standard_input({});
    return runner_.run(arguments, on_line).outcome;
}

DownloadOutcome MediaEngine::honour_audio_bitrate(WrittenFiles written) {
    DownloadOutcome done{DownloadOutcome::Kind::Succeeded, {}};
    const auto extract =
        std::find_if(options_.postprocessors.cbegin(), options_.postprocessors.cend(),
                     [](const PostProcessor &step) { return step.key == u"FFmpegExtractAudio"; });
    if (extract == options_.postprocessors.cend() || written.files.isEmpty()) {
        done.written = std::move(written);
        return done;
    }
    // "192K"; "0" is the encoder's best variable bitrate, which has no
    // number to hold the file to.
    const QString &quality = extract->preferredquality;
    const int chosen = quality.endsWith(u'K') ? quality.chopped(1).toInt() : 0;
    if (chosen <= 0) {
        done.written = std::move(written);
        return done;
    }
    const QString file =
        directory_of(split_stem(options_.output_stem)).filePath(written.files.constFirst());

    const QString ffmpeg = locate_program(Program::FFmpeg);
    const QFileInfo ffmpeg_file(ffmpeg);
    const QString ffprobe =
        ffmpeg.isEmpty()
            ? QString()
            : ffmpeg_file.dir().filePath(u"ffprobe"_s + (ffmpeg_file.suffix().isEmpty()
                                                             ? QString()
                                                             : u'.' + ffmpeg_file.suffix()));
    QByteArray probe_json;
    const YtDlpResult::Outcome probed =
        run_tool(ffprobe,
                 {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a:0"_s, u"-show_entries"_s,
                  u"stream=codec_name,bit_rate:format=bit_rate"_s, u"-of"_s, u"json"_s, file},
                 [&probe_json](const QByteArray &line) { probe_json += line + '\n'; });
    if (probed == YtDlpResult::Outcome::Stopped || stopped_)
        return {DownloadOutcome::Kind::Stopped, {}};
    const AudioStream audio =
        probed == YtDlpResult::Outcome::Succeeded ? audio_stream_of(probe_json) : AudioStream{};
    switch (audio_bitrate_step(audio, extract->preferredcodec, chosen)) {
    case AudioBitrateStep::Keep:
        break;
    case AudioBitrateStep::CopiedBelow:
        written.notes << copied_below_note(audio, chosen);
        break;
    case AudioBitrateStep::ConvertDown: {
        const auto [encoder, muxer] = encoder_and_muxer(audio.codec);
        // Written under a name that the completion test takes for unfinished.
        const QString partial = file + u".part"_s;
        const QString bitrate = QString::number(chosen) + u'k';
        const QStringList input{u"-nostdin"_s, u"-v"_s, u"error"_s, u"-y"_s, u"-i"_s, file};
        const QStringList output{u"-c:a"_s, encoder, u"-b:a"_s, bitrate, u"-f"_s, muxer, partial};
        YtDlpResult::Outcome ended = YtDlpResult::Outcome::Missing;
        const auto convert = [&](const QStringList &streams) {
            ended = run_tool(ffmpeg, input + streams + output);
            return ended == YtDlpResult::Outcome::Succeeded;
        };
        // Cover art and tags are copied along where the container keeps
        // them; the sound alone where it does not.
        const bool converted =
            convert({u"-map"_s, u"0"_s, u"-c"_s, u"copy"_s}) ||
            (ended != YtDlpResult::Outcome::Stopped && convert({u"-map"_s, u"0:a:0"_s}));
        if (!converted) {
            QFile::remove(partial);
            if (ended == YtDlpResult::Outcome::Stopped || stopped_)
                return {DownloadOutcome::Kind::Stopped, {}};
            return {DownloadOutcome::Kind::Failed,
                    QCoreApplication::translate("MediaEngine",
                                                "FFmpeg could not convert the audio to %1 kbps.")
                        .arg(chosen)};
        }
        // The file replaced is the one this download has just named.
        if (const MoveResult moved = move_replacing(partial, file); !moved.moved()) {
            QFile::remove(partial);
            return {DownloadOutcome::Kind::Failed,
                    QCoreApplication::translate("MediaEngine",
                                                "The converted file could not be renamed: %1")
                        .arg(moved.error)};
        }
        break;
    }
    }
    done.written = std::move(written);
    return done;
}

MediaEngine::MediaEngine(EngineRunOptions options)
    : options_(std::move(options)) {
    runner_.set_silence_limit(SILENCE_LIMIT);
}

DownloadOutcome MediaEngine::download(const QString &url) {
    // Program arguments are C strings, so a NUL would quietly end one early:
    // the engine would write its file under a shorter name than the one the
    // completion test looks for, or fetch another address than the row's.
    if (options_.output_stem.contains(QChar(0))) {
        return {
            DownloadOutcome::Kind::Failed,
            QCoreApplication::translate(
                "MediaEngine", "The title holds a NUL character, which no file name can hold.")};
    }
    if (const QString problem = cookie_source_problem(options_.cookies); !problem.isEmpty())
        return {DownloadOutcome::Kind::Failed, problem};
    // Only extras depend on the engine's release, and asking for it may
    // start the engine once to learn its version.
    const std::optional<QDate> release = options_.extras == OutputExtras{}
                                             ? std::nullopt
                                             : ToolInventory::instance().yt_dlp().release_date;
    const QStringList arguments = download_arguments(options_, url, release);
    const QByteArray standard_input = private_options(options_);
    for (const QString &argument : arguments + QStringList{QString::fromUtf8(standard_input)}) {
        if (argument.contains(QChar(0))) {
            return {
                DownloadOutcome::Kind::Failed,
                QCoreApplication::translate(
                    "MediaEngine",
                    "The link or a setting holds a NUL character, which yt-dlp cannot be given.")};
        }
    }

    const StemParts stem = split_stem(options_.output_stem);
    if (!stem.directory.isEmpty() && !QDir().mkpath(stem.directory)) {
        return {
            DownloadOutcome::Kind::Failed,
            QCoreApplication::translate("MediaEngine", "The download folder %1 cannot be created.")
                .arg(QDir::toNativeSeparators(stem.directory))};
    }
    const QString staging = staging_name(stem.name);
    // A finished download kept back because its name was taken: named now,
    // when the name is free, without fetching it again.
    const QDir unfinished_folder = unfinished_folder_of(stem);
    if (const QStringList kept = kept_entries(unfinished_folder, staging); !kept.isEmpty()) {
        DownloadOutcome named = finish(give_final_names(stem, staging, unfinished_folder, kept));
        remove_empty_unfinished_folder(stem.directory);
        return named;
    }

    runner_.set_working_directory(stem.directory);
    const bool extracts_audio =
        std::any_of(options_.postprocessors.cbegin(), options_.postprocessors.cend(),
                    [](const PostProcessor &step) { return step.key == u"FFmpegExtractAudio"; });
    if (extracts_audio)
        drop_cut_extraction(stem, staging);

    runner_.set_standard_input(standard_input);
    WrittenFiles written;
    const YtDlpResult result = runner_.run(arguments, [this, &written](const QByteArray &line) {
        const std::optional<ProgressRecord> record = parse_progress_line(line);
        if (!record) {
            note_engine_line(written, line);
            return;
        }
        for (const ProgressHook &hook : options_.progress_hooks)
            hook(*record);
    });
    // The engine's metadata step also writes the chapters, and says it adds
    // metadata whenever it runs.
    written.metadata_embedded = written.metadata_embedded && options_.extras.embed_metadata;
    // The last download that ends leaves no empty folder behind; one still
    // running keeps its files, and the folder, where they are.
    remove_empty_unfinished_folder(stem.directory);

    switch (result.outcome) {
    case YtDlpResult::Outcome::Succeeded: {
        DownloadOutcome named = give_final_names(stem, staging, directory_of(stem),
                                                 finished_entries(directory_of(stem), staging));
        named.written.subtitles_embedded = written.subtitles_embedded;
        named.written.metadata_embedded = written.metadata_embedded;
        named.written.thumbnail_embedded = written.thumbnail_embedded;
        named.written.sponsor_segments = written.sponsor_segments;
        named.written.sponsor_segments_removed = written.sponsor_segments_removed;
        return finish(std::move(named));
    }
    case YtDlpResult::Outcome::Stopped:
        return {DownloadOutcome::Kind::Stopped, {}};
    case YtDlpResult::Outcome::Missing:
    case YtDlpResult::Outcome::Failed:
    case YtDlpResult::Outcome::TimedOut:
        break;
    }
    DownloadFailure failure;
    failure.engine_missing = result.outcome == YtDlpResult::Outcome::Missing;
    failure.proxy_used = options_.proxy.has_value();
    failure.exit_code = result.exit_code;
    failure.error_lines = result.error_lines;
    DownloadOutcome outcome{DownloadOutcome::Kind::Failed, readable_download_failure(failure)};
    if (!result.error_lines.isEmpty())
        outcome.retry_class = retry_class(result.error_lines.constLast());
    if (result.outcome == YtDlpResult::Outcome::TimedOut && result.error_lines.isEmpty()) {
        outcome.reason = u"yt-dlp stopped answering and was ended."_s;
        outcome.retry_class = RetryClass::Transient;
    }
    if (!result.likely_cause.isEmpty())
        outcome.reason = as_sentence(outcome.reason) + u' ' + result.likely_cause;
    // The engine names a cookies file it cannot read; the reason is shown
    // and logged, the path is not.
    if (options_.cookies.kind == CookieSource::Kind::File && !options_.cookies.file.isEmpty())
        outcome.reason.replace(options_.cookies.file, u"the cookies file"_s);
    return outcome;
}

DownloadOutcome MediaEngine::finish(DownloadOutcome named) {
    if (named.kind != DownloadOutcome::Kind::Succeeded)
        return named;
    if (!options_.final_container)
        return honour_audio_bitrate(std::move(named.written));
    DownloadOutcome converted = convert_container();
    WrittenFiles &written = named.written;
    if (converted.kind == DownloadOutcome::Kind::Succeeded && !written.files.isEmpty())
        written.files.first() = QFileInfo(written.files.constFirst()).completeBaseName() + u'.' +
                                *options_.final_container;
    converted.written = std::move(written);
    return converted;
}

void MediaEngine::stop() {
    stopped_ = true;
    runner_.stop();
}

} // namespace kestrune
