/*
 * Checks how a stored settings record becomes engine arguments, first choice by choice and then as
 * a whole command line. The data slots build records from a few texts, and Qt Test runs the slot
 * of the same name once per row, so a new case is usually a new row. Optional results are turned
 * into text first, with one marker for "no value", so a single column can expect either. The
 * remaining slots look at the proxy address, the download directory, the extras, the need for
 * FFmpeg and the format descriptions.
 */
#include "classes/engine_options.h"
#include "platform/media_engine.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Fields = QList<QPair<QString, QString>>;

// A record holding only the given texts, and "audio_only" when asked.
SettingsRecord record_of(const Fields &fields, std::optional<bool> audio_only = std::nullopt) {
    // Starting from an object lets record_of({}) stand for a record without keys, which the
    // "missing" rows need.
    SettingsRecord record = SettingsRecord::object();
    for (const auto &[key, value] : fields)
        record[key.toStdString()] = value.toStdString();
    // Left out unless given, so that a record lacking the key stays distinct from one that holds
    // false.
    if (audio_only)
        record["audio_only"] = *audio_only;
    return record;
}

// A full record with settings for both kinds of download, whatever audio_only says. The rows
// override just the texts they are about, and the other half must leave no trace: defaults(true)
// still holds 1080p, yet its expected arguments have no height in them.
SettingsRecord defaults(bool audio_only) {
    return record_of({{u"download_directory"_s, u"/videos"_s},
                      {u"preferred_video_format"_s, u"mp4"_s},
                      {u"preferred_audio_format"_s, u"mp3"_s},
                      {u"preferred_video_quality"_s, u"1080p"_s},
                      {u"preferred_audio_quality"_s, u"best"_s},
                      {u"proxy_server_type"_s, u""_s},
                      {u"proxy_server_addr"_s, u""_s},
                      {u"proxy_server_port"_s, u""_s}},
                     audio_only);
}

// Stands for an empty optional in the expected columns. It must differ from any real value, or a
// lookup without an answer could pass for one that found something.
QString none() {
    return u"<none>"_s;
}
QString shown(const std::optional<QString> &value) {
    return value.value_or(none());
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for its
// partner and must declare its columns in the order in which the rows stream their values.
class TestEngineOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Stored texts are display texts (what the dialog saves) or engine
    // values (what a first start writes); both name the same choice.
    void lookups_data() {
        // The key column is no record key: it tells lookups() which of the four functions to call.
        // Numbers are expected as text too, so that all four fit one table.
        QTest::addColumn<QString>("key");
        QTest::addColumn<SettingsRecord>("record");
        QTest::addColumn<QString>("expected");

        // A row's record holds a single key, so a lookup that leaned on a second one would show up
        // here.
        const auto one = [](const char *key, const QString &text) {
            return record_of({{QString::fromLatin1(key), text}});
        };
        QTest::addRow("video mp4")
            << u"video"_s << one("preferred_video_format", u"mp4"_s) << u"mp4"_s;
        // "Any" is a valid choice that forces no format, so it gives no value, just like a missing
        // key.
        QTest::addRow("video Any")
            << u"video"_s << one("preferred_video_format", u"Any"_s) << none();
        // Matching is case-sensitive: MP4 is not taken for mp4.
        QTest::addRow("video wrong case")
            << u"video"_s << one("preferred_video_format", u"MP4"_s) << none();
        QTest::addRow("video missing") << u"video"_s << record_of({}) << none();
        // This row stores the display text and the next one the engine value; both must end at
        // vorbis.
        QTest::addRow("audio vorbis")
            << u"audio"_s << one("preferred_audio_format", u"ogg / oga [Vorbis]"_s) << u"vorbis"_s;
        QTest::addRow("audio engine value")
            << u"audio"_s << one("preferred_audio_format", u"vorbis"_s) << u"vorbis"_s;
        // An unknown text gives no value rather than being handed on to the engine as it stands.
        QTest::addRow("audio unknown")
            << u"audio"_s << one("preferred_audio_format", u"mpeg"_s) << none();
        QTest::addRow("audio missing") << u"audio"_s << record_of({}) << none();
        QTest::addRow("height 720p (HD)")
            << u"height"_s << one("preferred_video_quality", u"720p (HD)"_s) << u"720"_s;
        QTest::addRow("height default 1080p")
            << u"height"_s << one("preferred_video_quality", u"1080p"_s) << u"1080"_s;
        QTest::addRow("height best available")
            << u"height"_s << one("preferred_video_quality", u"Best available"_s) << none();
        // A leading digit does not make a height: 4K must not turn into a cap of 4.
        QTest::addRow("height unknown")
            << u"height"_s << one("preferred_video_quality", u"4K"_s) << none();
        QTest::addRow("height missing") << u"height"_s << record_of({}) << none();
        QTest::addRow("bitrate 320")
            << u"bitrate"_s << one("preferred_audio_quality", u"320 kbps"_s) << u"320"_s;
        // The engine value ends in k and the display text in kbps. Either way only the number
        // comes back, so 32k gives 32.
        QTest::addRow("bitrate engine value")
            << u"bitrate"_s << one("preferred_audio_quality", u"32k"_s) << u"32"_s;
        // "best" is no number, so the lookup has no answer; the selection rows show it reaching
        // the engine as quality 0.
        QTest::addRow("bitrate default best")
            << u"bitrate"_s << one("preferred_audio_quality", u"best"_s) << none();
        QTest::addRow("bitrate missing") << u"bitrate"_s << record_of({}) << none();
        // The number 320 is not read as 320 kbps. A value of the wrong type counts as missing, and
        // must not throw either.
        QTest::addRow("bitrate not a string")
            << u"bitrate"_s << SettingsRecord{{"preferred_audio_quality", 320}} << none();
    }

    void lookups() {
        QFETCH(QString, key);
        QFETCH(SettingsRecord, record);
        QFETCH(QString, expected);
        // Does for the two numeric lookups what shown() does for the text ones.
        const auto number = [](std::optional<int> value) {
            return value ? QString::number(*value) : none();
        };
        // Any other key falls through to the bitrate lookup, so a further lookup needs a branch of
        // its own before the last one.
        if (key == u"video")
            QCOMPARE(shown(kestrune::video_format_value(record)), expected);
        else if (key == u"audio")
            QCOMPARE(shown(kestrune::audio_format_value(record)), expected);
        else if (key == u"height")
            QCOMPARE(number(kestrune::video_height_cap(record)), expected);
        else
            QCOMPARE(number(kestrune::audio_bitrate(record)), expected);
    }

    // The engine arguments that carry the choice: format selection, sort,
    // containers, audio extraction.
    void selection_data() {
        // The expected list is the slice that selection() cuts out of the command line, compared
        // in exact order.
        QTest::addColumn<SettingsRecord>("record");
        QTest::addColumn<QStringList>("expected");

        // Replaces two texts in a full record, so the remaining keys are present in these rows as
        // well.
        const auto video = [](const char *format, const char *quality) {
            SettingsRecord record = defaults(false);
            record["preferred_video_format"] = format;
            record["preferred_video_quality"] = quality;
            return record;
        };
        const auto audio = [](const char *format, const char *quality) {
            SettingsRecord record = defaults(true);
            record["preferred_audio_format"] = format;
            record["preferred_audio_quality"] = quality;
            return record;
        };
        const QString h264 = u"[vcodec~='^(avc|h264)']"_s;
        const QString aac = u"[acodec~='^(mp4a|aac)']"_s;

        // The engine tries the parts between slashes from left to right: an mp4 pair within 1080
        // lines, a single mp4 file, any container within the cap, and at last anything. That end
        // has no cap, so a video offered only above 1080 still downloads, and the sort by res:1080
        // steers the choice there.
        QTest::addRow("defaults: mp4 up to 1080p")
            << defaults(false)
            << QStringList{u"-f"_s,
                           u"bv[height<=1080][ext=mp4]+ba[ext=m4a]/b[height<=1080][ext=mp4]/"
                           u"bv[height<=1080]+ba/b[height<=1080]/bv+ba/b"_s,
                           u"-S"_s,
                           u"res:1080"_s,
                           u"--merge-output-format"_s,
                           u"mp4"_s,
                           u"--remux-video"_s,
                           u"mp4"_s};
        // Nothing is asked for, so no selector is written out at all and the engine's own default
        // applies.
        QTest::addRow("Any, best: the engine's choice")
            << video("Any", "Best available") << QStringList{};
        // With no container there is no selector to hold a cap; the height goes along as a sort,
        // which is a preference and not a limit.
        QTest::addRow("Any, 360p: only the sort")
            << video("Any", "360p") << QStringList{u"-S"_s, u"res:360"_s};
        // Matroska holds nearly every codec, so the streams need no filter and are merged or
        // remuxed without re-encoding. Without a height there is neither a cap nor a sort.
        QTest::addRow("mkv, best: anything, copied")
            << video("mkv", "Best available")
            << QStringList{u"-f"_s,  u"bv+ba/b"_s,       u"--merge-output-format"_s,
                           u"mkv"_s, u"--remux-video"_s, u"mkv"_s};
        // Between the webm streams and the catch-all stands one more step: streams from any
        // container whose codecs WebM can hold, VP8, VP9 or AV1 with Opus or Vorbis. The later
        // steps may bring other codecs, which a remux could not put into WebM, hence
        // --recode-video.
        QTest::addRow("webm, 720p: re-encoded only when no pair fits")
            << video("webm", "720p (HD)")
            << QStringList{u"-f"_s,
                           u"bv[height<=720][ext=webm]+ba[ext=webm]/b[height<=720][ext=webm]/"
                           u"bv[height<=720][vcodec~='^(vp0?[89]|av0?1)']+ba[acodec~='^(opus|"
                           u"vorbis)']/bv[height<=720]+ba/b[height<=720]/bv+ba/b"_s,
                           u"-S"_s,
                           u"res:720"_s,
                           u"--recode-video"_s,
                           u"webm"_s};
        // Everything is re-encoded into AVI, a pair after a copy into Matroska.
        QTest::addRow("avi, 480p: always re-encoded")
            << video("avi", "480p")
            << QStringList{u"-f"_s,
                           u"bv[height<=480]+ba/b[height<=480]/bv+ba/b"_s,
                           u"-S"_s,
                           u"res:480"_s,
                           u"--merge-output-format"_s,
                           u"mkv"_s,
                           u"--recode-video"_s,
                           u"avi"_s};
        // "best" becomes 0, the top of the engine's quality scale. The 1080p in the same record
        // leaves no sort behind.
        QTest::addRow("audio defaults: mp3, best")
            << defaults(true) << QStringList{u"-f"_s,  u"ba/b"_s,
                                             u"-x"_s,  u"--audio-format"_s,
                                             u"mp3"_s, u"--audio-quality"_s,
                                             u"0"_s};
        // A stream already in the codec would be copied at its own bitrate.
        QTest::addRow("audio opus 64 kbps")
            << audio("opus", "64 kbps")
            << QStringList{u"-f"_s,   u"ba[acodec!^=opus]/ba/b"_s, u"-x"_s, u"--audio-format"_s,
                           u"opus"_s, u"--audio-quality"_s,        u"64K"_s};
        // The two names differ: streams report their codec as mp4a, while --audio-format wants
        // m4a. The filter passes over streams whose codec begins with mp4a, so that another one
        // gets converted at 192K; if there is no other, the plain ba takes what there is.
        QTest::addRow("audio m4a: AAC streams count as m4a")
            << audio("m4a", "192 kbps")
            << QStringList{u"-f"_s,  u"ba[acodec!^=mp4a]/ba/b"_s, u"-x"_s,  u"--audio-format"_s,
                           u"m4a"_s, u"--audio-quality"_s,        u"192K"_s};
        // 32 is raised to 48K here, although the lookup row for 32k answers 32, so the raise
        // belongs to the chosen format and not to the stored text.
        QTest::addRow("audio vorbis 32 kbps: the lowest vorbis takes")
            << audio("ogg / oga [Vorbis]", "32 kbps")
            << QStringList{u"-f"_s,     u"ba[acodec!^=vorbis]/ba/b"_s, u"-x"_s, u"--audio-format"_s,
                           u"vorbis"_s, u"--audio-quality"_s,          u"48K"_s};
        // With no bitrate to meet, a stream already in FLAC may be copied, so the selector has no
        // codec filter either.
        QTest::addRow("audio flac: lossless ignores the bitrate")
            << audio("flac", "320 kbps")
            << QStringList{u"-f"_s, u"ba/b"_s, u"-x"_s, u"--audio-format"_s, u"flac"_s};
        // No format means no --audio-format and no codec to pass over, but the bitrate still goes
        // along.
        QTest::addRow("audio Any: the stream's own codec")
            << audio("Any", "128 kbps")
            << QStringList{u"-f"_s, u"ba/b"_s, u"-x"_s, u"--audio-quality"_s, u"128K"_s};
        // Nothing but the flag: every lookup takes its missing-key answer.
        QTest::addRow("audio only flag")
            << SettingsRecord{{"audio_only", true}}
            << QStringList{u"-f"_s, u"ba/b"_s, u"-x"_s, u"--audio-quality"_s, u"0"_s};
        // Without the flag a record counts as video, and without a format or height that leaves
        // nothing to say.
        QTest::addRow("empty record") << SettingsRecord::object() << QStringList{};
        // The video choices yield an empty list, so if the text "true" counted as the flag, -x and
        // its companions would appear.
        SettingsRecord flag_text = video("Any", "Best available");
        flag_text["audio_only"] = "true";
        QTest::addRow("audio_only as text is off") << flag_text << QStringList{};
    }

    void selection() {
        QFETCH(SettingsRecord, record);
        QFETCH(QStringList, expected);

        // Goes through both steps, from record to options and from options to command line, so a
        // row fails when either of them changes.
        const kestrune::EngineRunOptions options = kestrune::engine_options(record, u"/v/Clip"_s);
        QCOMPARE(options.output_stem, u"/v/Clip"_s);
        QVERIFY(options.progress_hooks.empty());
        QStringList arguments = kestrune::download_arguments(options, u"u"_s);
        // Takes out --paths and the value after it wherever they stand, since the rows do not list
        // the directory.
        if (const qsizetype paths = arguments.indexOf(u"--paths"_s); paths >= 0)
            arguments.remove(paths, 2);
        // Between the fixed progress options and the output template.
        const qsizetype from = arguments.indexOf(u"--no-playlist"_s) + 1;
        // Both positions are looked up after the removal, so they fit the shortened list. For the
        // first row the slice holds eight arguments, from -f up to the second mp4.
        arguments = arguments.mid(from, arguments.indexOf(u"-o"_s) - from);
        QCOMPARE(arguments, expected);
    }

    void proxy_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expected");

        // None switches the proxy off even when a server and a port are still filled in.
        QTest::addRow("None") << u"None"_s << u"10.0.0.1"_s << u"8080"_s << none();
        QTest::addRow("empty port") << u"SOCKS5"_s << u"10.0.0.1"_s << u""_s << none();
        QTest::addRow("empty server") << u"HTTPS"_s << u""_s << u"8080"_s << none();
        // The type becomes the scheme exactly as stored, capitals included.
        QTest::addRow("HTTPS") << u"HTTPS"_s << u"10.0.0.1"_s << u"8080"_s
                               << u"HTTPS://10.0.0.1:8080"_s;
        QTest::addRow("SOCKS4 as stored")
            << u"SOCKS4"_s << u"proxy.lan"_s << u"1080"_s << u"SOCKS4://proxy.lan:1080"_s;
    }

    void proxy() {
        QFETCH(QString, type);
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, expected);

        // The proxy does not depend on the kind of download, so both must give the same address.
        for (const bool audio_only : {false, true}) {
            SettingsRecord record = defaults(audio_only);
            record["proxy_server_type"] = type.toStdString();
            record["proxy_server_addr"] = server.toStdString();
            record["proxy_server_port"] = port.toStdString();
            QCOMPARE(shown(kestrune::engine_options(record, u"x"_s).proxy), expected);
        }
    }

    void proxy_missing_keys() {
        // Here the port key is absent, not empty as in the proxy rows. That too must give no
        // address, and no exception.
        const SettingsRecord record{{"proxy_server_type", "HTTPS"},
                                    {"proxy_server_addr", "10.0.0.1"}};
        QVERIFY(!kestrune::proxy_address(record));
    }

    void download_directory() {
        QCOMPARE(kestrune::download_directory(defaults(false)), u"/videos"_s);
        QCOMPARE(kestrune::download_directory(SettingsRecord::object()), u"./"_s);
    }

    // The extras are no part of the settings record, even one that holds
    // a key of that name; all of them but the date and the speed need FFmpeg.
    void extras_and_ffmpeg() {
        // "Any" without audio_only keeps the record itself from needing FFmpeg, so the answers
        // below hang on the extras alone.
        SettingsRecord record = record_of({{u"preferred_video_format"_s, u"Any"_s}}, false);
        kestrune::OutputExtras extras;
        extras.embed_thumbnail = true;
        record["output_extras"] = kestrune::extras_to_json(extras).toStdString();
        QCOMPARE(kestrune::engine_options(record, u"x"_s).extras, kestrune::OutputExtras{});
        QVERIFY(!kestrune::needs_ffmpeg(record));

        // Clearing the thumbnail first puts the rate limit and the file date to the test by
        // themselves; adding it back then flips the answer.
        extras = {};
        extras.rate_limit = 1024;
        extras.file_date = kestrune::OutputExtras::FileDate::UploadDate;
        QVERIFY(!kestrune::needs_ffmpeg(record, extras));
        extras.embed_thumbnail = true;
        QVERIFY(kestrune::needs_ffmpeg(record, extras));
    }

    // Each video format has one line for the dialog; AVI's says that it is
    // re-encoded, and into what.
    void format_descriptions() {
        // Remembers the earlier texts, so that two formats sharing one description fail.
        QStringList seen;
        for (const QString &format :
             {u"Any"_s, u"mp4"_s, u"webm"_s, u"avi"_s, u"mov"_s, u"mkv"_s, u"flv"_s, u"3gp"_s}) {
            const QString text = kestrune::video_format_description(format);
            // Reports the format and not the text, which may be the empty one.
            QVERIFY2(!text.isEmpty() && !text.contains(u'\n'), qPrintable(format));
            QVERIFY2(!seen.contains(text), qPrintable(text));
            seen << text;
        }
        const QString avi = kestrune::video_format_description(u"avi"_s);
        QVERIFY2(avi.contains(u"MPEG-4 Part 2"_s) && avi.contains(u"MP3"_s), qPrintable(avi));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestEngineOptions)
#include "tst_engine_options.moc"
