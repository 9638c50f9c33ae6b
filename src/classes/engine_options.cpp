#include "classes/engine_options.h"

#include "classes/constants.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// The engine value a stored text names, or nothing for "Any", a missing key
// and a text that names no choice.
std::optional<QString> stored_value(const SettingsRecord &record, const char *key) {
    const std::optional<QString> text = record_text(record, key);
    if (!text)
        return std::nullopt;
    const SettingValue *entry = find_setting_value(QString::fromLatin1(key), *text);
    return entry ? entry->engine : std::nullopt;
}

// "720p" gives 720, "320k" gives 320; "best" gives nothing.
std::optional<int> leading_number(const std::optional<QString> &value) {
    if (!value)
        return std::nullopt;
    bool ok = false;
    const int number = value->chopped(1).toInt(&ok);
    return ok && number > 0 ? std::optional(number) : std::nullopt;
}

const QString H264 = u"[vcodec~='^(avc|h264)']"_s;
const QString AAC = u"[acodec~='^(mp4a|aac)']"_s;
const QString VP9_AV1 = u"[vcodec~='^(vp0?[89]|av0?1)']"_s;
const QString OPUS_VORBIS = u"[acodec~='^(opus|vorbis)']"_s;

// Video downloads. The engine tries the alternatives of a selection in order
// and takes the first that matches, so those that respect the height cap
// come first and an unfiltered one comes last: the cap gives way only where
// the site has nothing under it, and then the sort takes the smallest height
// above it. Within the cap, formats the site offers in the chosen container
// come before those that can be copied into it (remuxed) unchanged, and
// re-encoding is left for what no copy can hold.
void choose_video(EngineRunOptions &options, const std::optional<QString> &container,
                  std::optional<int> height) {
    const QString cap = height ? u"[height<=%1]"_s.arg(*height) : QString();
    if (height)
        options.format_sort = u"res:%1"_s.arg(*height);
    if (!container)
        return; // "Any": the engine's own choice, within the cap
    const QString &ext = *container;

    QStringList alternatives;
    if (ext == u"mp4") {
        // MP4 holds every codec the site sends (H.264, VP9, AV1, AAC, Opus).
        alternatives = {u"bv"_s + cap + u"[ext=mp4]+ba[ext=m4a]"_s,
                        u"b"_s + cap + u"[ext=mp4]"_s,
                        u"bv"_s + cap + u"+ba"_s,
                        u"b"_s + cap,
                        u"bv+ba"_s,
                        u"b"_s};
        options.merge_output_format = ext;
        options.remux_video = ext;
    } else if (ext == u"mkv") {
        // Matroska holds anything: every result is copied into it.
        alternatives = {u"bv"_s + cap + u"+ba"_s, u"b"_s + cap, u"bv+ba"_s, u"b"_s};
        options.merge_output_format = ext;
        options.remux_video = ext;
    } else if (ext == u"webm") {
        // WebM holds only VP8/VP9/AV1 with Opus/Vorbis. Without a forced merge
        // container such a pair merges into WebM by itself; anything else is
        // re-encoded.
        alternatives = {u"bv"_s + cap + u"[ext=webm]+ba[ext=webm]"_s,
                        u"b"_s + cap + u"[ext=webm]"_s,
                        u"bv"_s + cap + VP9_AV1 + u"+ba"_s + OPUS_VORBIS,
                        u"bv"_s + cap + u"+ba"_s,
                        u"b"_s + cap,
                        u"bv+ba"_s,
                        u"b"_s};
        options.recode_video = ext;
    } else if (ext == u"avi") {
        // AVI is chosen for players that know nothing newer: every result is
        // re-encoded into MPEG-4 Part 2 (Xvid) video with MP3 sound, which is
        // what the engine's conversion into AVI writes. A pair is first
        // copied into Matroska, which holds whatever the site sends, so that
        // a pair and a single file end the same way.
        alternatives = {u"bv"_s + cap + u"+ba"_s, u"b"_s + cap, u"bv+ba"_s, u"b"_s};
        options.merge_output_format = u"mkv"_s;
        options.recode_video = ext;
    } else {
        // MOV, FLV and 3GP take H.264 with AAC as a plain copy, which is what
        // the pairs are chosen for; a single file in another form is
        // re-encoded. The engine cannot write 3GP: it leaves MP4, which is
        // copied into 3GP afterwards.
        alternatives = {u"b"_s + cap + u"[ext="_s + ext + u']',
                        u"bv"_s + cap + H264 + u"+ba"_s + AAC,
                        u"b"_s + cap,
                        u"bv"_s + H264 + u"+ba"_s + AAC,
                        u"b"_s,
                        u"bv+ba"_s};
        if (ext == u"3gp") {
            options.final_container = ext;
            options.merge_output_format = u"mp4"_s;
            // Every common container but MP4 and a 3GP the site offers.
            options.recode_video = u"avi>mp4/flv>mp4/mkv>mp4/mov>mp4/webm>mp4"_s;
        } else {
            options.merge_output_format = ext;
            options.recode_video = ext;
        }
    }
    // Without a cap the capped and the unfiltered alternatives are the same.
    alternatives.removeDuplicates();
    options.format = alternatives.join(u'/');
}

// The codec name that the engine's format list gives a stream already in the
// target codec, or nothing for the lossless targets.
std::optional<QString> lossy_stream_codec(const QString &codec) {
    if (codec == u"mp3" || codec == u"opus" || codec == u"vorbis")
        return codec;
    if (codec == u"m4a" || codec == u"aac")
        return u"mp4a"_s;
    return std::nullopt;
}

// Audio-only downloads: the best audio stream, extracted into the chosen
// codec at the chosen bitrate. The engine copies a stream that is already in
// the target codec instead of encoding it, which would keep the stream's own
// bitrate; so when a bitrate is asked for, the best stream in another codec
// comes first. Every selection ends in "ba/b", so no filter can make a
// download fail.
void choose_audio(EngineRunOptions &options, const std::optional<QString> &codec,
                  std::optional<int> kbps) {
    PostProcessor extract{u"FFmpegExtractAudio"_s, codec.value_or(QString()), {}};
    const std::optional<QString> stream_codec = codec ? lossy_stream_codec(*codec) : std::nullopt;
    const bool lossless = codec && !stream_codec;
    QString format = u"ba/b"_s;
    if (kbps && stream_codec)
        format = u"ba[acodec!^="_s + *stream_codec + u"]/"_s + format;
    if (!lossless) {
        int rate = kbps.value_or(0);
        // libvorbis refuses bitrates under about 45 kbit/s for stereo.
        if (kbps && codec == u"vorbis")
            rate = std::max(rate, 48);
        // "0" is the best variable-bitrate setting of each encoder.
        extract.preferredquality = rate ? QString::number(rate) + u'K' : u"0"_s;
    }
    options.format = format;
    options.postprocessors.push_back(extract);
}

} // namespace

std::optional<QString> video_format_value(const SettingsRecord &record) {
    return stored_value(record, "preferred_video_format");
}

std::optional<QString> audio_format_value(const SettingsRecord &record) {
    return stored_value(record, "preferred_audio_format");
}

std::optional<int> video_height_cap(const SettingsRecord &record) {
    return leading_number(stored_value(record, "preferred_video_quality"));
}

std::optional<int> audio_bitrate(const SettingsRecord &record) {
    return leading_number(stored_value(record, "preferred_audio_quality"));
}

QString download_directory(const SettingsRecord &record) {
    return record_text(record, "download_directory").value_or(u"./"_s);
}

std::optional<QString> proxy_address(const SettingsRecord &record) {
    const QString type = record_text(record, "proxy_server_type").value_or(QString());
    const QString server = record_text(record, "proxy_server_addr").value_or(QString());
    const QString port = record_text(record, "proxy_server_port").value_or(QString());
    if (type.isEmpty() || server.isEmpty() || port.isEmpty() || type == u"None")
        return std::nullopt;
    return type + u"://"_s + server + u':' + port;
}

bool needs_ffmpeg(const SettingsRecord &record, OutputExtras extras) {
    if (record_flag(record, "audio_only") || video_format_value(record).has_value())
        return true;
    // Everything but the file date and the speed limit is FFmpeg's work.
    extras.file_date = {};
    extras.rate_limit = 0;
    return extras != OutputExtras{};
}

QString video_format_description(const QString &format) {
    const SettingValue *entry = find_setting_value(u"preferred_video_format"_s, format);
    const QString ext = entry && entry->engine ? *entry->engine : QString();
    if (ext.isEmpty()) {
        return QCoreApplication::translate(
            "EngineOptions", "The site's own format, as it is sent: nothing is converted.");
    }
    if (ext == u"mp4") {
        return QCoreApplication::translate(
            "EngineOptions",
            "MP4: the site's streams copied as they are; plays almost everywhere.");
    }
    if (ext == u"mkv") {
        return QCoreApplication::translate(
            "EngineOptions", "Matroska: every stream copied as it is, whatever its codec.");
    }
    if (ext == u"webm") {
        return QCoreApplication::translate(
            "EngineOptions",
            "WebM: VP9 or AV1 with Opus copied as they are; other streams are re-encoded.");
    }
    if (ext == u"avi") {
        return QCoreApplication::translate(
            "EngineOptions", "AVI: re-encoded to MPEG-4 Part 2 (Xvid) video with MP3 sound, for "
                             "older players; slower, and larger files.");
    }
    if (ext == u"3gp") {
        return QCoreApplication::translate(
            "EngineOptions",
            "3GP: H.264 with AAC copied for phones; other streams are re-encoded.");
    }
    //: %1 is the container's name, such as MOV or FLV.
    return QCoreApplication::translate(
               "EngineOptions",
               "%1: H.264 with AAC copied as they are; other streams are re-encoded.")
        .arg(ext.toUpper());
}

EngineRunOptions engine_options(const SettingsRecord &record, const QString &output_stem) {
    EngineRunOptions options;
    options.output_stem = output_stem;
    if (record_flag(record, "audio_only"))
        choose_audio(options, audio_format_value(record), audio_bitrate(record));
    else
        choose_video(options, video_format_value(record), video_height_cap(record));
    options.proxy = proxy_address(record);
    return options;
}

} // namespace kestrune
