// The settings' format, quality and audio choices against the real yt-dlp,
// both Debian's and the current one, and FFmpeg: a DASH manifest of tiny
// renditions made by ffmpeg at test time (144p, 360p and 720p video in MP4
// and WebM, AAC and Opus audio at two bitrates each), served on 127.0.0.1.
// What the program asks for is judged by the file the engine leaves, read
// back with ffprobe.

#include "classes/download_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "fakes/local_http_server.h"
#include "support/settings_records.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What ffprobe says of a file: container, video height and codec, audio
// codec, audio bitrate in kbit/s.
struct Probe {
    // The format_name of ffprobe, which can be a list for one file, such as
    // "mov,mp4,m4a,3gp,3g2,mj2". The test therefore looks for a name inside it and does not
    // compare the whole text.
    QString container;
    // The major_brand tag of the MP4 family. MOV, MP4 and 3GP files share one format_name, so this
    // is what tells them apart.
    QString brand;
    // Stays 0 when the file has no video stream, which is the height the audio rows expect.
    int height = 0;
    QString video;
    QString audio;
    // The rate of the whole file, replaced by that of the audio stream where ffprobe reports one.
    int kbps = 0;
};

// Runs ffprobe and waits for it. If it does not start or takes longer than a minute, the result is
// an empty Probe, whose height and codecs then fail the comparisons of the test.
Probe probe(const QString &file) {
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_s,
                  {u"-v"_s, u"error"_s, u"-show_entries"_s,
                   u"stream=codec_type,codec_name,height,bit_rate:format=format_name,bit_"
                   u"rate:format_tags=major_brand"_s,
                   u"-of"_s, u"json"_s, file});
    if (!ffprobe.waitForFinished(60'000))
        return {};
    const QJsonObject info = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    Probe result;
    const QJsonObject format = info[u"format"_s].toObject();
    result.container = format[u"format_name"_s].toString();
    // A brand is four characters long and padded with spaces, so QuickTime's "qt  " is trimmed to
    // "qt" before it is compared.
    result.brand = format[u"tags"_s].toObject()[u"major_brand"_s].toString().trimmed();
    // ffprobe writes bit rates into its JSON as strings, hence toString() before toInt(). A
    // missing value becomes 0. The division turns bit/s into kbit/s: "96000" gives 96.
    result.kbps = format[u"bit_rate"_s].toString().toInt() / 1000;
    for (const QJsonValue &value : info[u"streams"_s].toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream[u"codec_type"_s].toString() == u"video") {
            result.video = stream[u"codec_name"_s].toString();
            result.height = stream[u"height"_s].toInt();
        } else if (stream[u"codec_type"_s].toString() == u"audio") {
            result.audio = stream[u"codec_name"_s].toString();
            // The encoder's nominal bitrate where the stream has one: a
            // variable-bitrate Vorbis spends far less on a pure tone.
            if (const int nominal = stream[u"bit_rate"_s].toString().toInt() / 1000)
                result.kbps = nominal;
        }
    }
    return result;
}

// One rendition, used three times: to encode the file, to describe it in the manifest and to serve
// it. The file name carries meaning: its first letter and its ending select the AdaptationSet, and
// the ending selects the encoder. A name that fits none of the patterns in manifest() would be
// encoded and served but never offered to the engine.
struct Rendition {
    QString file;
    // Copied into the manifest as the codecs attribute. The encoder is chosen by the file's ending
    // and not by this text, so the two have to be kept in step by hand.
    QString codecs;
    int height = 0; // 0 for audio
    int kbps = 0;
};

// Renditions far apart in height and bitrate, so that each choice has one
// right answer.
const QList<Rendition> RENDITIONS{
    {u"v144.mp4"_s, u"avc1.42c00c"_s, 144, 0},
    {u"v360.mp4"_s, u"avc1.42c01e"_s, 360, 0},
    {u"v720.mp4"_s, u"avc1.42c01f"_s, 720, 0},
    {u"v144.webm"_s, u"vp09.00.10.08"_s, 144, 0},
    {u"v360.webm"_s, u"vp09.00.10.08"_s, 360, 0},
    {u"v720.webm"_s, u"vp09.00.10.08"_s, 720, 0},
    {u"a64.m4a"_s, u"mp4a.40.2"_s, 0, 64},
    {u"a128.m4a"_s, u"mp4a.40.2"_s, 0, 128},
    {u"a48.webm"_s, u"opus"_s, 0, 48},
    {u"a96.webm"_s, u"opus"_s, 0, 96},
};

// Builds the DASH manifest from RENDITIONS, with one AdaptationSet for each MIME type. The BaseURL
// entries are bare file names, so they resolve beside /clip.mpd, and the renditions have to be
// served from the same folder.
QByteArray manifest() {
    QByteArray sets;
    const QList<std::pair<QByteArray, QString>> groups{{"video/mp4", u"v*.mp4"_s},
                                                       {"video/webm", u"v*.webm"_s},
                                                       {"audio/mp4", u"a*.m4a"_s},
                                                       {"audio/webm", u"a*.webm"_s}};
    for (const auto &[mime, pattern] : groups) {
        sets += "<AdaptationSet mimeType=\"" + mime + "\">";
        // The converted pattern is anchored at both ends and so has to match the whole name:
        // "v*.webm" takes v144.webm and leaves a48.webm to the audio set.
        const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern));
        for (const Rendition &r : RENDITIONS) {
            if (!match.match(r.file).hasMatch())
                continue;
            // The width follows from 16:9 in whole numbers: 144 gives 256, 360 gives 640 and 720
            // gives 1280, the same sizes that rendition_arguments() scales to.
            const QByteArray size =
                r.height ? QByteArray(" width=\"" + QByteArray::number(r.height * 16 / 9) +
                                      "\" height=\"" + QByteArray::number(r.height) + '"')
                         : QByteArray(" audioSamplingRate=\"48000\"");
            // In bit/s. Audio states its encoder rate, so 96 gives 96000. Video has no rate of its
            // own in the table and uses its height, so 720 gives 720000, which keeps the order by
            // bandwidth the same as the order by height.
            const int bandwidth = r.height ? r.height * 1000 : r.kbps * 1000;
            sets += "<Representation id=\"" + r.file.toUtf8() + "\" codecs=\"" + r.codecs.toUtf8() +
                    '"' + size + " bandwidth=\"" + QByteArray::number(bandwidth) + "\"><BaseURL>" +
                    r.file.toUtf8() + "</BaseURL></Representation>";
        }
        sets += "</AdaptationSet>";
    }
    return "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
           "mediaPresentationDuration=\"PT2S\" minBufferTime=\"PT1S\" "
           "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\"><Period>" +
           sets + "</Period></MPD>";
}

// ffmpeg arguments that write every rendition from one test picture and tone.
QStringList rendition_arguments(const QDir &dir) {
    // The order of the two inputs matters: the picture is input 0 and the tone is input 1, which
    // the -map options below refer to. Both last two seconds, as the manifest's PT2S says.
    QStringList arguments{u"-v"_s,
                          u"error"_s,
                          u"-y"_s,
                          u"-f"_s,
                          u"lavfi"_s,
                          u"-i"_s,
                          u"testsrc=duration=2:size=1280x720:rate=10"_s,
                          u"-f"_s,
                          u"lavfi"_s,
                          u"-i"_s,
                          u"sine=duration=2:sample_rate=48000"_s};
    // ffmpeg applies output options to the next output file named, so each turn lists its options
    // first and closes with the file name. One run then writes all the renditions.
    for (const Rendition &r : RENDITIONS) {
        if (r.height) {
            // Dividing by 2 and multiplying again rounds the width down to an even number, which
            // yuv420p needs because its colour planes have half the width. The present heights
            // come out even already: 360 gives 640 either way.
            arguments << u"-map"_s << u"0:v"_s << u"-vf"_s
                      << u"scale=%1:%2"_s.arg(r.height * 16 / 9 / 2 * 2).arg(r.height);
            if (r.file.endsWith(u".mp4"_s))
                arguments << u"-c:v"_s << u"libx264"_s << u"-preset"_s << u"ultrafast"_s
                          << u"-pix_fmt"_s << u"yuv420p"_s;
            else
                arguments << u"-c:v"_s << u"libvpx-vp9"_s << u"-deadline"_s << u"realtime"_s
                          << u"-cpu-used"_s << u"8"_s << u"-b:v"_s << u"100k"_s;
        } else {
            // The sine source is mono, and -ac 2 makes the renditions stereo. Its 48000 Hz is a
            // rate that Opus accepts without resampling.
            arguments << u"-map"_s << u"1:a"_s << u"-ac"_s << u"2"_s << u"-c:a"_s
                      << (r.file.endsWith(u".m4a"_s) ? u"aac"_s : u"libopus"_s) << u"-b:a"_s
                      << QString::number(r.kbps) + u'k';
        }
        arguments << dir.filePath(r.file);
    }
    return arguments;
}

// The media files of a folder: its archive of downloaded videos, which every
// finished download adds to, is looked at on its own.
QStringList entries_of(const QString &directory) {
    // Hidden files are listed too, so one that the engine left behind would upset the test's count
    // of a single file. Folders are not listed.
    QStringList names =
        QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(u"archive.txt"_s);
    return names;
}

} // namespace

// Each row is one whole download through a real MainWindow: the choice is stored in the settings,
// the clip is ticked and downloaded by the engine found on PATH, and the file left in an empty
// folder is probed.
class TestFormatChoice : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir media;
    // Holds one subfolder for each engine, each with a link called "yt-dlp". PATH can then select
    // an engine by its folder, whatever its own folder is called.
    QTemporaryDir engines;
    std::unique_ptr<LocalHttpServer> server;
    // PATH as it was at the start. use_engine() builds on this value and not on the current one,
    // so the folders of earlier rows do not pile up in front.
    QByteArray path;

    // Makes the named engine the "yt-dlp" the program finds on PATH.
    void use_engine(const QString &engine) {
        // The subfolder is named after the folder the engine lies in: /usr/bin/yt-dlp gives "bin",
        // the other one gives "yt-dlp-2026.08.19". The two links therefore never share a folder.
        const QString dir = engines.filePath(QFileInfo(QFileInfo(engine).path()).fileName());
        QDir().mkpath(dir);
        // From the second row of an engine on, the link exists and this call fails. The result is
        // not looked at, because the link already there points to the same engine.
        QFile::link(engine, dir + u"/yt-dlp"_s);
        // The folder goes in front, so its link is found before an installed yt-dlp. The old PATH
        // has to follow it, since ffmpeg, ffprobe and python3 are still looked up there.
        qputenv("PATH", QFile::encodeName(dir) + ':' + path);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        QVERIFY(media.isValid());
        QVERIFY(engines.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        path = qgetenv("PATH");
        for (const QString &tool : {u"ffmpeg"_s, u"ffprobe"_s, u"python3"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is not installed; scripts/test.sh installs it"_s));
        }
        QProcess ffmpeg;
        // This single run encodes all ten files, hence the limit of five minutes. A failure ends
        // the whole test here with ffmpeg's own error text.
        ffmpeg.start(u"ffmpeg"_s, rendition_arguments(QDir(media.path())));
        QVERIFY(ffmpeg.waitForFinished(300'000));
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());

        server = std::make_unique<LocalHttpServer>();
        for (const Rendition &r : RENDITIONS)
            server->serve_file(u'/' + r.file, media.filePath(r.file),
                               r.file.endsWith(u".webm"_s) ? "video/webm" : "video/mp4");
        server->serve(u"/clip.mpd"_s, manifest(), "application/dash+xml");
    }

    void cleanupTestCase() { qputenv("PATH", path); }

    // The rows are made once for each engine, with the version in front of the name, as in
    // "2023.03.04 mp4 360p". The expected heights follow from the renditions on offer, which are
    // 144, 360 and 720: the tallest one within the cap wins.
    void choice_reaches_the_file_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("extension"); // empty: the engine's choice
        // May stay empty for no expectation: contains() with an empty text is true for any
        // container.
        QTest::addColumn<QString>("container");
        // The video codec in video rows, where empty means unchecked, and the audio codec in audio
        // rows, where it is always compared.
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("kbps"); // 0: not checked

        const QList<std::pair<QString, QString>> engine_list{
            {u"2023.03.04"_s, u"/usr/bin/yt-dlp"_s},
            {u"2026.08.19"_s,
             QStringLiteral(KESTRUNE_SHARED_DIR) + u"/engines/yt-dlp-2026.08.19/yt-dlp"_s}};
        for (const auto &[version, engine] : engine_list) {
            const auto video = [&](const char *name, const QString &format, const QString &quality,
                                   const QString &ext, const QString &container,
                                   const QString &codec, int height) {
                QTest::addRow("%s %s", qPrintable(version), name)
                    << engine << false << format << quality << ext << container << codec << height
                    << 0;
            };
            const auto audio = [&](const char *name, const QString &format, const QString &quality,
                                   const QString &ext, const QString &codec, int kbps) {
                QTest::addRow("%s %s", qPrintable(version), name)
                    << engine << true << format << quality << ext << QString() << codec << 0
                    << kbps;
            };
            // The site's own MP4 pair under the cap.
            video("mp4 360p", u"mp4"_s, u"360p"_s, u"mp4"_s, u"mp4"_s, u"h264"_s, 360);
            // The first start's values: 1080p caps nothing here.
            video("mp4 default 1080p", u"mp4"_s, u"1080p"_s, u"mp4"_s, u"mp4"_s, u"h264"_s, 720);
            video("Any Best available", u"Any"_s, u"Best available"_s, {}, {}, {}, 720);
            // No rendition has 240 lines. 360 is over the cap, so 144 is the right answer.
            video("Any 240p", u"Any"_s, u"240p"_s, {}, {}, {}, 144);
            // ffprobe names Matroska and WebM files alike, "matroska,webm", so it is the file's
            // ending that tells an mkv from a webm.
            video("mkv Best available", u"mkv"_s, u"Best available"_s, u"mkv"_s, u"matroska"_s, {},
                  720);
            video("webm 360p", u"webm"_s, u"360p"_s, u"webm"_s, u"webm"_s, u"vp9"_s, 360);
            // AVI is re-encoded into what old players read (Xvid with MP3).
            video("avi 480p", u"avi"_s, u"480p"_s, u"avi"_s, u"avi"_s, u"mpeg4"_s, 360);
            // H.264 with AAC copied into the containers the site does not offer.
            video("mov 144p", u"mov"_s, u"144p"_s, u"mov"_s, u"mov"_s, u"h264"_s, 144);
            video("flv 720p (HD)", u"flv"_s, u"720p (HD)"_s, u"flv"_s, u"flv"_s, u"h264"_s, 720);
            video("3gp 360p", u"3gp"_s, u"360p"_s, u"3gp"_s, u"3gp"_s, u"h264"_s, 360);

            audio("mp3 320 kbps", u"mp3"_s, u"320 kbps"_s, u"mp3"_s, u"mp3"_s, 320);
            // The best stream is Opus already; the bitrate is honoured anyway.
            audio("opus 64 kbps", u"opus"_s, u"64 kbps"_s, u"opus"_s, u"opus"_s, 64);
            // The number looked for differs from the one asked for: the choice is 32, and the row
            // expects 48, which lets 38.4 to 64.8 kbit/s pass.
            audio("vorbis 32 kbps", u"ogg / oga [Vorbis]"_s, u"32 kbps"_s, u"ogg"_s, u"vorbis"_s,
                  48);
            // FLAC is lossless, so the chosen 192 kbps says nothing about the size of the result,
            // and the rate is left unchecked.
            audio("flac", u"flac"_s, u"192 kbps"_s, u"flac"_s, u"flac"_s, 0);
            // The best stream (Opus, 96 kbit/s), copied.
            audio("Any Best available", u"Any"_s, u"Best available"_s, u"opus"_s, u"opus"_s, 96);
        }
    }

    void choice_reaches_the_file() {
        QFETCH(QString, engine);
        QFETCH(bool, audioOnly);
        QFETCH(QString, format);
        QFETCH(QString, quality);
        QFETCH(QString, extension);
        QFETCH(QString, container);
        QFETCH(QString, codec);
        QFETCH(int, height);
        QFETCH(int, kbps);
        // An engine that is not on this machine skips its rows and does not fail them.
        if (!QFileInfo(engine).isExecutable())
            QSKIP(qPrintable(engine + u" is missing"_s));
        use_engine(engine);

        QTemporaryDir out;
        QVERIFY(out.isValid());
        SettingsRecord settings = settings_for(out.path(), audioOnly);
        // Video and audio have separate keys. The row sets the pair that belongs to its kind and
        // leaves the other pair as settings_for() made it.
        const char *format_key = audioOnly ? "preferred_audio_format" : "preferred_video_format";
        const char *quality_key = audioOnly ? "preferred_audio_quality" : "preferred_video_quality";
        settings[format_key] = format.toStdString();
        settings[quality_key] = quality.toStdString();
        SettingsManager::instance().set_settings(settings);

        MainWindow window;
        window.reinit_model();
        window.show_videos({VideoEntry{u"A clip"_s, server->url(u"/clip.mpd"_s)}});
        set_tick(*window.model, 0, Qt::Checked);
        window.dl_vids();
        // Proves that the click started something. Without this check the wait below would pass at
        // once if no download had begun.
        QVERIFY(!window.downloads_idle());
        QTRY_VERIFY_WITH_TIMEOUT(window.downloads_idle(), 180'000);
        // The download's own row shows that it finished.
        QTRY_COMPARE_WITH_TIMEOUT(cell_text(*window.model, 0, 3), u"Complete"_s, 10'000);

        const QStringList files = entries_of(out.path());
        QCOMPARE(files.size(), 1);
        const QString file = files.constFirst();
        // The title "A clip" reaches the disk with an underscore in place of the space. The ending
        // is compared separately, because "Any" leaves it to the engine.
        QVERIFY2(file.startsWith(u"A_clip."_s), qPrintable(file));
        if (!extension.isEmpty())
            QCOMPARE(QFileInfo(file).suffix(), extension);

        const Probe found = probe(QDir(out.path()).filePath(file));
        QVERIFY2(found.container.contains(container), qPrintable(found.container));
        if (extension == u"mov")
            QCOMPARE(found.brand, u"qt"_s);
        if (extension == u"avi")
            QCOMPARE(found.audio, u"mp3"_s);
        if (extension == u"3gp")
            QVERIFY2(found.brand.startsWith(u"3gp"_s), qPrintable(found.brand));
        QCOMPARE(found.height, height);
        // An audio download must hold no video stream of any kind, which also rules out an
        // embedded cover picture.
        if (audioOnly) {
            QCOMPARE(found.audio, codec);
            QVERIFY(found.video.isEmpty());
        } else {
            if (!codec.isEmpty())
                QCOMPARE(found.video, codec);
            // The manifest offers picture and sound in separate files, so a video with sound shows
            // that the engine fetched one of each and FFmpeg merged them.
            QVERIFY2(!found.audio.isEmpty(), "the video has no sound");
        }
        // Container overhead weighs on a clip of two seconds.
        if (kbps)
            QVERIFY2(found.kbps >= kbps * 0.8 && found.kbps <= kbps * 1.35,
                     qPrintable(QString::number(found.kbps)));
    }
};

// MainWindow is a widget and needs a QApplication, so the guiless main function of the other tests
// will not do here.
QTEST_MAIN(TestFormatChoice)
#include "tst_format_choice.moc"
