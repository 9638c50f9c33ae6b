#include "classes/engine_options.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Fields = QList<QPair<QString, QString>>;

// A record holding only the given texts, and "audio_only" when asked.
SettingsRecord record_of(const Fields &fields, std::optional<bool> audio_only = std::nullopt) {
    SettingsRecord record = SettingsRecord::object();
    for (const auto &[key, value] : fields)
        record[key.toStdString()] = value.toStdString();
    if (audio_only)
        record["audio_only"] = *audio_only;
    return record;
}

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

QString none() {
    return u"<none>"_s;
}
QString shown(const std::optional<QString> &value) {
    return value.value_or(none());
}

} // namespace

class TestEngineOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookups_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<SettingsRecord>("record");
        QTest::addColumn<QString>("expected");

        const auto one = [](const char *key, const QString &text) {
            return record_of({{QString::fromLatin1(key), text}});
        };
        QTest::addRow("video mp4")
            << u"video"_s << one("preferred_video_format", u"mp4"_s) << u"mp4"_s;
        QTest::addRow("video Any")
            << u"video"_s << one("preferred_video_format", u"Any"_s) << none();
        QTest::addRow("video wrong case")
            << u"video"_s << one("preferred_video_format", u"MP4"_s) << none();
        QTest::addRow("video missing") << u"video"_s << record_of({}) << none();
        QTest::addRow("audio vorbis")
            << u"audio"_s << one("preferred_audio_format", u"ogg / oga [Vorbis]"_s) << u"vorbis"_s;
        QTest::addRow("audio unknown")
            << u"audio"_s << one("preferred_audio_format", u"mpeg"_s) << none();
        QTest::addRow("audio missing") << u"audio"_s << record_of({}) << none();
        QTest::addRow("quality best available")
            << u"quality"_s << one("preferred_audio_quality", u"Best available"_s) << u"best"_s;
        QTest::addRow("quality 320")
            << u"quality"_s << one("preferred_audio_quality", u"320 kbps"_s) << u"320k"_s;
        // The stored default is an engine value, not a display text.
        QTest::addRow("quality default best")
            << u"quality"_s << one("preferred_audio_quality", u"best"_s) << u"bestaudio"_s;
        QTest::addRow("quality missing") << u"quality"_s << record_of({}) << u"best"_s;
        QTest::addRow("quality not a string")
            << u"quality"_s << SettingsRecord{{"preferred_audio_quality", 320}} << u"best"_s;
    }

    void lookups() {
        QFETCH(QString, key);
        QFETCH(SettingsRecord, record);
        QFETCH(QString, expected);
        if (key == u"video")
            QCOMPARE(shown(kestrune::video_format_value(record)), expected);
        else if (key == u"audio")
            QCOMPARE(shown(kestrune::audio_format_value(record)), expected);
        else
            QCOMPARE(kestrune::audio_quality_value(record), expected);
    }

    void defaults_in_audio_mode() {
        const SettingsRecord record = defaults(true);
        QCOMPARE(shown(kestrune::audio_format_value(record)), u"mp3"_s);
        QCOMPARE(kestrune::audio_quality_value(record), u"bestaudio"_s);
    }

    void format_selection_data() {
        QTest::addColumn<SettingsRecord>("record");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("codec");

        QTest::addRow("video mp4") << defaults(false) << u"mp4"_s << none();
        SettingsRecord any_video = defaults(false);
        any_video["preferred_video_format"] = "Any";
        QTest::addRow("video Any") << any_video << none() << none();
        QTest::addRow("audio defaults")
            << defaults(true) << u"bestaudio[ext=mp3]/bestaudio/best"_s << u"mp3"_s;
        SettingsRecord vorbis = defaults(true);
        vorbis["preferred_video_format"] = "Any";
        vorbis["preferred_audio_format"] = "ogg / oga [Vorbis]";
        vorbis["preferred_audio_quality"] = "192 kbps";
        QTest::addRow("audio vorbis 192")
            << vorbis << u"192k[ext=vorbis]/bestaudio/best"_s << u"vorbis"_s;
        SettingsRecord any_audio = defaults(true);
        any_audio["preferred_audio_format"] = "Any";
        any_audio["preferred_audio_quality"] = "Best available";
        QTest::addRow("audio Any") << any_audio << u"best/bestaudio/best"_s << none();
        // Nothing but the flag: every lookup takes its missing-key answer.
        QTest::addRow("audio only flag")
            << SettingsRecord{{"audio_only", true}} << u"best/bestaudio/best"_s << none();
        QTest::addRow("empty record") << SettingsRecord::object() << none() << none();
        SettingsRecord flag_text = defaults(false);
        flag_text["audio_only"] = "true";
        QTest::addRow("audio_only as text is off") << flag_text << u"mp4"_s << none();
    }

    void format_selection() {
        QFETCH(SettingsRecord, record);
        QFETCH(QString, format);
        QFETCH(QString, codec);

        const kestrune::EngineRunOptions options = kestrune::engine_options(record, u"/v/Clip"_s);
        QCOMPARE(options.output_stem, u"/v/Clip"_s);
        QVERIFY(options.progress_hooks.empty());
        QCOMPARE(shown(options.format), format);
        if (codec == none()) {
            QVERIFY(options.postprocessors.empty());
        } else {
            QCOMPARE(options.postprocessors.size(), std::size_t(1));
            QCOMPARE(options.postprocessors.front(),
                     (kestrune::PostProcessor{u"FFmpegExtractAudio"_s, codec}));
        }
    }

    void proxy_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expected");

        QTest::addRow("None") << u"None"_s << u"10.0.0.1"_s << u"8080"_s << none();
        QTest::addRow("empty port") << u"SOCKS5"_s << u"10.0.0.1"_s << u""_s << none();
        QTest::addRow("empty server") << u"HTTPS"_s << u""_s << u"8080"_s << none();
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

        for (const bool audio_only : {false, true}) {
            SettingsRecord record = defaults(audio_only);
            record["proxy_server_type"] = type.toStdString();
            record["proxy_server_addr"] = server.toStdString();
            record["proxy_server_port"] = port.toStdString();
            QCOMPARE(shown(kestrune::engine_options(record, u"x"_s).proxy), expected);
        }
    }

    void proxy_missing_keys() {
        const SettingsRecord record{{"proxy_server_type", "HTTPS"},
                                    {"proxy_server_addr", "10.0.0.1"}};
        QVERIFY(!kestrune::proxy_address(record));
    }

    void download_directory() {
        QCOMPARE(kestrune::download_directory(defaults(false)), u"/videos"_s);
        QCOMPARE(kestrune::download_directory(SettingsRecord::object()), u"./"_s);
    }
};

QTEST_GUILESS_MAIN(TestEngineOptions)
#include "tst_engine_options.moc"
