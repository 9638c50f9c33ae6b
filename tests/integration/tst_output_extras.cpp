// The extras against the real yt-dlp (Debian's 2023.03.04 and 2026.08.19)
// and FFmpeg, on fixtures made by ffmpeg and served on 127.0.0.1: an HTML5
// page with a <video>, subtitle tracks in two languages and a thumbnail (read
// by the engine's generic extractor); a video's info with a stand-in of the
// SponsorBlock API; audio-only sources at two bitrates. Every file is judged
// by what ffprobe reads from it.

#include "classes/engine_options.h"
#include "fakes/local_http_server.h"
#include "platform/media_engine.h"
#include "support/engines.h"
#include "support/temporary_home.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::OutputExtras;

// Lets a test row carry the extras: addColumn() and QFETCH pass values through Qt's meta type
// system.
Q_DECLARE_METATYPE(kestrune::OutputExtras)

namespace {

// Returns ffprobe's report on streams, container and chapters. It is empty when ffprobe does not
// start or takes longer than a minute, and the lookups made in it then give empty texts and zeros
// that fail the comparisons.
QJsonObject ffprobe(const QString &file) {
    QProcess process;
    process.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_streams"_s, u"-show_format"_s,
                                 u"-show_chapters"_s, u"-of"_s, u"json"_s, file});
    if (!process.waitForFinished(60'000))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// "video:h264", "audio:aac", "subtitle:mov_text:eng", "video:mjpeg:cover"
QStringList streams_of(const QJsonObject &probe) {
    QStringList streams;
    for (const QJsonValue &value : probe[u"streams"_s].toArray()) {
        const QJsonObject stream = value.toObject();
        QString text =
            stream[u"codec_type"_s].toString() + u':' + stream[u"codec_name"_s].toString();
        // The part after the semicolon is the condition: the language is read from each stream but
        // added to subtitles alone, so a language tag on picture or sound does not change the
        // expected text.
        if (const QString language = stream[u"tags"_s][u"language"_s].toString();
            stream[u"codec_type"_s].toString() == u"subtitle")
            text += u':' + language;
        // An embedded thumbnail is stored as a video stream with this flag set. Without the mark
        // it would look like a second picture track. A missing flag reads as 0.
        if (stream[u"disposition"_s][u"attached_pic"_s].toInt())
            text += u":cover"_s;
        streams << text;
    }
    return streams;
}

// In seconds. ffprobe gives the number as a string, and a missing one becomes 0, which is far from
// the 4 and 6 seconds the rows expect.
double duration_of(const QJsonObject &probe) {
    return probe[u"format"_s][u"duration"_s].toString().toDouble();
}

// Lists folders and hidden entries as well as files, so a temporary folder left by the engine
// makes the comparison fail. The result is sorted by name, and the lists compared with it have to
// be in that order.
QStringList entries_of(const QString &directory) {
    return QDir(directory).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// True only if ffmpeg started, ended within five minutes and returned 0. An existing output file
// is overwritten.
bool run_ffmpeg(const QStringList &arguments) {
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-y"_s} + arguments);
    return ffmpeg.waitForFinished(300'000) && ffmpeg.exitCode() == 0;
}

// Has the eleven characters of a YouTube video ID. The address to download, the prepared info and
// the hash in the SponsorBlock address are built from this one constant, because the segments are
// found only if they agree.
const QByteArray VIDEO_ID = "abcdefghijk";

} // namespace

// The tests run once for each row of initTestCase_data(), so each engine goes through all of them.
// The fixtures are made a single time in initTestCase() and shared; each download writes into a
// temporary folder of its own.
class TestOutputExtras : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir media;
    std::unique_ptr<LocalHttpServer> server;

    // Runs one download to its end with an engine object made for it, so no state passes from one
    // call to the next.
    kestrune::DownloadOutcome download(kestrune::EngineRunOptions options, const QString &url) {
        kestrune::MediaEngine engine(std::move(options));
        return engine.download(url);
    }

    // Has every engine run read the video's info from a file, as if the
    // site's extractor had made it, with the stand-in SponsorBlock API:
    // SponsorBlock acts on YouTube's videos alone, which no test can reach.
    void use_youtube_info(bool on) {
        // yt-dlp reads its user configuration from yt-dlp/config in the configuration folder, here
        // the one in the temporary home. The options written there join those the program passes
        // on the command line, so the program itself needs no switch for the test.
        const QString config = home.filePath(u"config/yt-dlp/config"_s);
        // With the file gone, yt-dlp extracts from the address again. Removing a file that is not
        // there does no harm, so cleanup() can call this after any test.
        if (!on) {
            QFile::remove(config);
            return;
        }
        QDir().mkpath(QFileInfo(config).path());
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The path and the address are quoted because yt-dlp splits its configuration like a shell
        // command line. The address is the bare root of the server; yt-dlp adds /api/skipSegments/
        // and the hash itself.
        file.write("--load-info-json \"" + QFile::encodeName(media.filePath(u"info.json"_s)) +
                   "\"\n--sponsorblock-api \"" + server->url({}).toUtf8() + "\"\n");
    }

private Q_SLOTS:
    // These rows are global: Qt Test repeats each test function, with all its own rows, for each
    // of them.
    void initTestCase_data() { add_engine_rows(); }

    // Runs before each row of each test, so the engine in use always belongs to the current global
    // row.
    void init() { KESTRUNE_USE_ROW_ENGINE(); }

    // Runs after failed rows too. If the configuration stayed, the page and audio tests would get
    // the prepared clip info in place of what they ask for.
    void cleanup() { use_youtube_info(false); }

    void initTestCase() {
        QVERIFY(home.isValid());
        QVERIFY(media.isValid());
        use_temporary_home(home);
        // The Python engine can take long to tell its version on a busy
        // machine.
        kestrune::ToolInventory::instance().set_probe_time_limit(std::chrono::minutes(1));
        for (const QString &tool : {u"ffmpeg"_s, u"ffprobe"_s, u"python3"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is not installed; scripts/test.sh installs it"_s));
        }
        const QDir dir(media.path());
        // A key frame every fifth of a second, so that cut segments end
        // where they are asked to.
        QVERIFY(run_ffmpeg(
            {u"-f"_s,   u"lavfi"_s,   u"-i"_s,        u"testsrc=duration=6:size=320x240:rate=25"_s,
             u"-f"_s,   u"lavfi"_s,   u"-i"_s,        u"sine=duration=6"_s,
             u"-c:v"_s, u"libx264"_s, u"-preset"_s,   u"ultrafast"_s,
             u"-g"_s,   u"5"_s,       u"-pix_fmt"_s,  u"yuv420p"_s,
             u"-c:a"_s, u"aac"_s,     u"-shortest"_s, dir.filePath(u"clip.mp4"_s)}));
        QVERIFY(run_ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x240"_s, u"-frames:v"_s,
                            u"1"_s, dir.filePath(u"thumb.jpg"_s)}));
        // The two sources lie on either side of the bitrates chosen in audio_bitrate_data(): 69 is
        // below both 128 and 192, and 256 is above both. Noise is used because it is hard to
        // compress and makes the encoder spend the rate it is given; a pure tone would need far
        // less.
        for (const int kbps : {69, 256}) {
            QVERIFY(
                run_ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s,
                            u"anoisesrc=duration=3:sample_rate=48000:amplitude=0.3"_s, u"-ac"_s,
                            u"2"_s, u"-c:a"_s, u"aac"_s, u"-b:a"_s, QString::number(kbps) + u'k',
                            dir.filePath(u"a%1.m4a"_s.arg(kbps))}));
        }

        // The server has to run before info.json is written, because that file holds the server's
        // address of the clip.
        server = std::make_unique<LocalHttpServer>();
        server->serve_file(u"/clip.mp4"_s, dir.filePath(u"clip.mp4"_s), "video/mp4");
        server->serve_file(u"/thumb.jpg"_s, dir.filePath(u"thumb.jpg"_s), "image/jpeg");
        server->serve_file(u"/a69.m4a"_s, dir.filePath(u"a69.m4a"_s), "audio/mp4");
        server->serve_file(u"/a256.m4a"_s, dir.filePath(u"a256.m4a"_s), "audio/mp4");
        // The tracks are served as WebVTT, while the rows expect .srt files beside the video, so a
        // conversion is part of what is tested.
        server->serve(u"/en.vtt"_s, "WEBVTT\n\n00:00:00.000 --> 00:00:02.000\nHello\n", "text/vtt");
        server->serve(u"/de.vtt"_s, "WEBVTT\n\n00:00:00.000 --> 00:00:02.000\nHallo\n", "text/vtt");
        // The title gives the metadata its "Clip", srclang gives the language codes that the rows
        // ask for, and poster and og:image both name the thumbnail. The addresses are relative to
        // the server's root.
        server->serve(u"/page.html"_s,
                      "<!DOCTYPE html><html><head><title>Clip</title>"
                      "<meta property=\"og:image\" content=\"/thumb.jpg\"></head><body>"
                      "<video controls poster=\"/thumb.jpg\">"
                      "<source src=\"/clip.mp4\" type=\"video/mp4\">"
                      "<track kind=\"subtitles\" srclang=\"en\" label=\"English\" src=\"/en.vtt\">"
                      "<track kind=\"subtitles\" srclang=\"de\" label=\"Deutsch\" src=\"/de.vtt\">"
                      "</video></body></html>");

        // The info a YouTube extraction of the clip would give, and the two
        // segments that the SponsorBlock stand-in names for it: 1.5 s to
        // 2.5 s and 3.5 s to 4.5 s. (The engine takes a segment starting in
        // the first second for one starting at 0.)
        QFile info(dir.filePath(u"info.json"_s));
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write(
            QJsonDocument(
                QJsonObject{
                    {u"id"_s, QString::fromLatin1(VIDEO_ID)},
                    {u"title"_s, u"Clip"_s},
                    {u"extractor"_s, u"youtube"_s},
                    {u"extractor_key"_s, u"Youtube"_s},
                    {u"webpage_url"_s, QString(u"https://www.youtube.com/watch?v="_s +
                                               QString::fromLatin1(VIDEO_ID))},
                    {u"duration"_s, 6},
                    {u"formats"_s, QJsonArray{QJsonObject{{u"format_id"_s, u"18"_s},
                                                          {u"url"_s, server->url(u"/clip.mp4"_s)},
                                                          {u"ext"_s, u"mp4"_s},
                                                          {u"vcodec"_s, u"avc1.42c00d"_s},
                                                          {u"acodec"_s, u"mp4a.40.2"_s},
                                                          {u"protocol"_s, u"http"_s}}}}})
                .toJson());
        // Closing writes out what is still buffered, so the engine finds the complete file.
        info.close();
        // The category also serves as the UUID, which is enough to keep the two segments apart.
        // The videoDuration agrees with the 6 seconds in info.json: the engine compares the two
        // and drops segments that were made for a video of another length.
        const auto segment = [](double from, double to, const QString &category) {
            return QJsonObject{{u"segment"_s, QJsonArray{from, to}},
                               {u"category"_s, category},
                               {u"actionType"_s, u"skip"_s},
                               {u"UUID"_s, category},
                               {u"videoDuration"_s, 6},
                               {u"description"_s, QString()}};
        };
        // SponsorBlock is asked by the first four hex digits of the ID's SHA-256 and not by the ID
        // itself. The answer is a list of videos whose hash starts that way, and the engine picks
        // its own by videoID.
        const QByteArray hash =
            QCryptographicHash::hash(VIDEO_ID, QCryptographicHash::Sha256).toHex().first(4);
        server->serve(
            u"/api/skipSegments/"_s + QString::fromLatin1(hash),
            QJsonDocument(QJsonArray{QJsonObject{
                              {u"videoID"_s, QString::fromLatin1(VIDEO_ID)},
                              {u"segments"_s, QJsonArray{segment(1.5, 2.5, u"sponsor"_s),
                                                         segment(3.5, 4.5, u"selfpromo"_s)}}}})
                .toJson(),
            "application/json");
    }

    // Subtitles beside or inside, metadata and thumbnail inside: the files
    // left are named after the title, the engine's temporary folder is
    // gone, and the row's tool tip lists what was written.
    void page_extras_data() {
        QTest::addColumn<OutputExtras>("extras");
        // The complete content of the output folder, sorted by name.
        QTest::addColumn<QStringList>("files");
        // In the order of the streams in the file, written as streams_of() gives them.
        QTest::addColumn<QStringList>("streams");
        // One entry for each line of the tool tip. The order differs from that of the files: the
        // video comes first, then the subtitles, then the notes on what was embedded.
        QTest::addColumn<QStringList>("tip");

        OutputExtras beside;
        beside.subtitles = OutputExtras::Subtitles::Beside;
        beside.subtitle_languages = {u"en"_s, u"de"_s};
        beside.embed_metadata = true;
        beside.embed_thumbnail = true;
        QTest::addRow("subtitles beside, metadata and thumbnail embedded")
            << beside << QStringList{u"Clip.de.srt"_s, u"Clip.en.srt"_s, u"Clip.mp4"_s}
            << QStringList{u"video:h264"_s, u"audio:aac"_s, u"video:mjpeg:cover"_s}
            << QStringList{u"Clip.mp4"_s, u"Clip.de.srt"_s, u"Clip.en.srt"_s,
                           u"metadata embedded"_s, u"thumbnail embedded"_s};

        // Although the page has two tracks, German alone is asked for, so no English one may
        // appear. The request says "de", but MP4 stores three-letter codes, so the stream reads
        // "deu".
        OutputExtras inside;
        inside.subtitles = OutputExtras::Subtitles::Embedded;
        inside.subtitle_languages = {u"de"_s};
        QTest::addRow("one language embedded")
            << inside << QStringList{u"Clip.mp4"_s}
            << QStringList{u"video:h264"_s, u"audio:aac"_s, u"subtitle:mov_text:deu"_s}
            << QStringList{u"Clip.mp4"_s, u"subtitles embedded"_s};
    }

    void page_extras() {
        QFETCH(OutputExtras, extras);
        QFETCH(QStringList, files);
        QFETCH(QStringList, streams);
        QFETCH(QStringList, tip);
        QTemporaryDir out;
        QVERIFY(out.isValid());

        kestrune::EngineRunOptions options;
        // A path without an ending; the engine adds ".mp4", or ".de.srt" for a subtitle file.
        options.output_stem = QDir(out.path()).filePath(u"Clip"_s);
        options.extras = extras;
        const kestrune::DownloadOutcome outcome = download(options, server->url(u"/page.html"_s));
        QVERIFY2(outcome.kind == kestrune::DownloadOutcome::Kind::Succeeded,
                 qPrintable(outcome.reason));

        QCOMPARE(entries_of(out.path()), files);
        const QJsonObject probe = ffprobe(QDir(out.path()).filePath(u"Clip.mp4"_s));
        QCOMPARE(streams_of(probe), streams);
        if (extras.embed_metadata) {
            const QJsonObject tags = probe[u"format"_s][u"tags"_s].toObject();
            // Compares the start only, so a title with something added after "Clip" passes too.
            QVERIFY2(tags[u"title"_s].toString().startsWith(u"Clip"_s),
                     QJsonDocument(tags).toJson().constData());
            // The engine stores the address of the page in the comment tag, which shows that the
            // metadata comes from this extraction and not from the source clip.
            QCOMPARE(tags[u"comment"_s].toString(), server->url(u"/page.html"_s));
        }
        QCOMPARE(kestrune::finished_tool_tip(outcome.written), tip.join(u'\n'));
    }

    // Removed: the file is shorter by the two segments; marked: they are two
    // chapters. The 2023 engine does not know "hook", which is left out.
    void sponsorblock_data() {
        // The SponsorBlock mode travels as a plain int and is cast back to the enum in the test,
        // so the enum needs no registration of its own.
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QStringList>("chapters");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("split");

        // Two segments of one second each are cut from six seconds, which leaves 4.0. No chapter
        // is expected for a stretch that is gone.
        QTest::addRow("removed") << int(OutputExtras::SponsorBlock::Remove) << 4.0 << QStringList{}
                                 << u"Clip.mp4\n2 sponsor segments removed"_s << false;
        // Marking cuts nothing, so the length stays at 6.0. The titles are those the engine gives
        // to the categories sponsor and selfpromo.
        QTest::addRow("marked") << int(OutputExtras::SponsorBlock::Mark) << 6.0
                                << QStringList{u"Sponsor"_s, u"Unpaid/Self Promotion"_s}
                                << u"Clip.mp4\n2 sponsor segments marked as chapters"_s << false;
        // One more file per chapter, named after the title.
        QTest::addRow("marked and split")
            << int(OutputExtras::SponsorBlock::Mark) << 6.0
            << QStringList{u"Sponsor"_s, u"Unpaid/Self Promotion"_s} << QString() << true;
    }

    void sponsorblock() {
        QFETCH(int, mode);
        QFETCH(double, duration);
        QFETCH(QStringList, chapters);
        QFETCH(QString, tip);
        QFETCH(bool, split);
        use_youtube_info(true);
        QTemporaryDir out;
        QVERIFY(out.isValid());

        kestrune::EngineRunOptions options;
        options.output_stem = QDir(out.path()).filePath(u"Clip"_s);
        options.extras.sponsorblock = OutputExtras::SponsorBlock(mode);
        // Both prepared segments are covered by the first two categories, so the tool tip counts 2
        // with either engine, whether or not it knows the third.
        options.extras.sponsorblock_categories = {u"sponsor"_s, u"selfpromo"_s, u"hook"_s};
        if (split)
            options.extras.chapters = OutputExtras::Chapters::Split;
        // The address is that of a real site, but it is not fetched: the configuration written by
        // use_youtube_info() makes the engine take the info from info.json, whose one format
        // points to the local server.
        const kestrune::DownloadOutcome outcome = download(
            options, u"https://www.youtube.com/watch?v="_s + QString::fromLatin1(VIDEO_ID));
        QVERIFY2(outcome.kind == kestrune::DownloadOutcome::Kind::Succeeded,
                 qPrintable(outcome.reason));

        const QJsonObject probe = ffprobe(QDir(out.path()).filePath(u"Clip.mp4"_s));
        QStringList files{u"Clip.mp4"_s};
        if (split) {
            // How many files a split leaves depends on the number of chapters in the finished
            // video, so it is read from there. Two segments have to give at least two.
            const int count = int(probe[u"chapters"_s].toArray().size());
            QVERIFY(count >= 2);
            // Numbers start at 1 and are filled with zeros to three digits: the first is
            // Clip.chapter-001.mp4.
            for (int i = 1; i <= count; ++i)
                files << u"Clip.chapter-%1.mp4"_s.arg(i, 3, 10, QChar(u'0'));
            // Replaces the empty text of the row, which could not know the number of files. The
            // video leads the list and the chapter files follow it.
            tip = files.join(u'\n') + u"\n2 sponsor segments marked as chapters"_s;
        }
        // A sorted copy, because the folder listing puts Clip.chapter-001.mp4 before Clip.mp4,
        // while the tool tip names the video first.
        QStringList sorted = files;
        sorted.sort();
        QCOMPARE(entries_of(out.path()), sorted);
        // The cuts need not fall on the exact moment, so 0.3 seconds either way are allowed. That
        // is still far less than the two seconds between a removed and a marked video.
        QVERIFY2(qAbs(duration_of(probe) - duration) < 0.3,
                 qPrintable(QString::number(duration_of(probe))));
        QStringList titles;
        for (const QJsonValue &chapter : probe[u"chapters"_s].toArray()) {
            // Titles of SponsorBlock chapters start with "[SponsorBlock]: ", which is 16
            // characters long, and sliced(16) leaves the name: "[SponsorBlock]: Sponsor" gives
            // "Sponsor".
            const QString title = chapter[u"tags"_s][u"title"_s].toString();
            // The stretches between the segments are chapters named after
            // the video.
            if (title.startsWith(u"[SponsorBlock]: "_s))
                titles << title.sliced(16);
        }
        QCOMPARE(titles, chapters);
        QCOMPARE(kestrune::finished_tool_tip(outcome.written), tip);
    }

    // The average rate stays under the limit (loosely: start-up and the
    // last chunk make any tight bound flaky).
    void speed_limit() {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        kestrune::EngineRunOptions options;
        options.output_stem = QDir(out.path()).filePath(u"Clip"_s);
        // In bytes per second: 102400.
        const qint64 limit = 100 * 1024;
        options.extras.rate_limit = limit;
        // Measures the whole run, with the start of the engine included. That extra time can only
        // lower the average rate.
        QElapsedTimer timer;
        timer.start();
        const kestrune::DownloadOutcome outcome = download(options, server->url(u"/clip.mp4"_s));
        const double seconds = timer.elapsed() / 1000.0;
        QVERIFY2(outcome.kind == kestrune::DownloadOutcome::Kind::Succeeded,
                 qPrintable(outcome.reason));
        const qint64 size = QFileInfo(QDir(out.path()).filePath(u"Clip.mp4"_s)).size();
        // Guards the measurement: a clip of more than 204800 bytes needs about two seconds at the
        // limit. A much smaller one could arrive at once and show nothing about the limit.
        QVERIFY(size > 2 * limit);
        // Anything under 153600 bytes per second passes. There is no lower bound, so a slow
        // machine does not fail the test.
        QVERIFY2(size / seconds < limit * 1.5, qPrintable(QString::number(size / seconds)));
    }

    // AAC sources below and above the chosen bitrate, extracted to each
    // target: a copy from below is kept and said so; a copy from above is
    // brought down to the choice; another codec is encoded at the choice.
    void audio_bitrate_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("kbps"); // 0: not checked
        QTest::addColumn<bool>("copied");

        // Two sources, two choices and three targets give twelve rows for each engine, with names
        // such as "AAC 69 to m4a 128".
        for (const int source : {69, 256}) {
            for (const int chosen : {128, 192}) {
                const auto row = [&](const QString &format, const QString &codec) {
                    // A copy needs both the same codec, AAC into m4a, and a source below the
                    // choice. From 69 to m4a 128 the file keeps its 69; from 256 to m4a 128 it is
                    // encoded anew and 128 is expected; mp3 at 128 is always encoded, whatever the
                    // source.
                    const bool copied = format == u"m4a" && source < chosen;
                    // Opus spends what the sound needs, far from any choice.
                    const int kbps = format == u"opus" ? 0 : copied ? source : chosen;
                    QTest::addRow("AAC %d to %s %d", source, qPrintable(format), chosen)
                        << source << format << chosen << codec << kbps << copied;
                };
                row(u"m4a"_s, u"aac"_s);
                row(u"mp3"_s, u"mp3"_s);
                row(u"opus"_s, u"opus"_s);
            }
        }
    }

    // The options come from engine_options() and a settings record, not from hand-set fields as in
    // the tests above, so the way from the stored choice to the engine's arguments is covered as
    // well.
    void audio_bitrate() {
        QFETCH(int, source);
        QFETCH(QString, format);
        QFETCH(int, chosen);
        QFETCH(QString, codec);
        QFETCH(int, kbps);
        QFETCH(bool, copied);
        QTemporaryDir out;
        QVERIFY(out.isValid());

        SettingsRecord record = SettingsRecord::object();
        record["audio_only"] = true;
        record["preferred_audio_format"] = format.toStdString();
        record["preferred_audio_quality"] = QString::number(chosen).toStdString() + " kbps";
        const kestrune::DownloadOutcome outcome =
            download(kestrune::engine_options(record, QDir(out.path()).filePath(u"Song"_s)),
                     server->url(u"/a%1.m4a"_s.arg(source)));
        QVERIFY2(outcome.kind == kestrune::DownloadOutcome::Kind::Succeeded,
                 qPrintable(outcome.reason));

        const QStringList files = entries_of(out.path());
        QCOMPARE(files.size(), 1);
        const QJsonObject probe = ffprobe(QDir(out.path()).filePath(files.constFirst()));
        // If ffprobe found no stream, at(0) gives an undefined value and so an empty object, and
        // the codec comparison below fails without a crash.
        const QJsonObject stream = probe[u"streams"_s].toArray().at(0).toObject();
        QCOMPARE(stream[u"codec_name"_s].toString(), codec);
        // Some containers, Ogg among them, may give no rate for the stream. The value is then 0,
        // and the rate of the whole file is used in its place.
        int found = stream[u"bit_rate"_s].toString().toInt() / 1000;
        if (found == 0)
            found = probe[u"format"_s][u"bit_rate"_s].toString().toInt() / 1000;
        if (kbps) {
            // With 128 expected, 102.4 to 160 passes; with 192, 153.6 to 240. A source of 256
            // kbit/s copied unchanged lies above both ranges, so a missing conversion shows.
            QVERIFY2(found >= kbps * 0.8 && found <= kbps * 1.25,
                     qPrintable(QString::number(found)));
        }
        // The note has to appear for a copy and must be absent after an encoding, so both
        // directions are checked.
        const QString tip = kestrune::finished_tool_tip(outcome.written);
        QCOMPARE(tip.contains(u"copied as it is"_s), copied);
    }
};

// No window is opened here, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestOutputExtras)
#include "tst_output_extras.moc"
