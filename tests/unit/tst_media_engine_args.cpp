#include "platform/download_failure_text.h"
#include "platform/failure_cause.h"
#include "platform/media_engine.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList PROGRESS_ARGS{u"--newline"_s,
                                u"--progress"_s,
                                u"--progress-template"_s,
                                u"download:kestrune-progress:%(progress)j"_s,
                                u"--no-playlist"_s,
                                u"--paths"_s,
                                u"temp:.kestrune-unfinished"_s};

} // namespace

class TestMediaEngineArgs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "{o}" in the expected list stands for the template of the stem's name.
    void arguments_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("expected");

        const QString url = u"https://www.youtube.com/watch?v=abcdefghijk"_s;
        const QStringList plain{u"-o"_s, u"{o}"_s, u"--"_s, url};
        QTest::addRow("plain") << u"/v/Clip"_s << u"Clip"_s << u""_s << u""_s << u""_s << url
                               << plain;
        QTest::addRow("all options")
            << u"/v/Clip"_s << u"Clip"_s << u"bestaudio[ext=mp3]/bestaudio/best"_s << u"mp3"_s
            << u"SOCKS5://127.0.0.1:1080"_s << url
            << QStringList{u"-f"_s,  u"bestaudio[ext=mp3]/bestaudio/best"_s,
                           u"-x"_s,  u"--audio-format"_s,
                           u"mp3"_s, u"--config-locations"_s,
                           u"-"_s,   u"-o"_s,
                           u"{o}"_s, u"--"_s,
                           url};
        // Nothing of the title or the directory reaches the template, which
        // yt-dlp would expand.
        QTest::addRow("percent in title")
            << u"/v/100%_Done"_s << u"100%_Done"_s << u""_s << u""_s << u""_s << url << plain;
        QTest::addRow("template syntax in title") << u"/v/%(id)s_%(ext)s"_s << u"%(id)s_%(ext)s"_s
                                                  << u""_s << u""_s << u""_s << url << plain;
        QTest::addRow("variable in title")
            << u"/v/Echo_$HOME"_s << u"Echo_$HOME"_s << u""_s << u""_s << u""_s << url << plain;
        QTest::addRow("variables in directory")
            << u"${HOME}/%USER%/v/A"_s << u"A"_s << u""_s << u""_s << u""_s << url << plain;
        QTest::addRow("tilde") << u"~/x/~user"_s << u"~user"_s << u""_s << u""_s << u""_s << url
                               << plain;
        QTest::addRow("leading dash title")
            << u"-f_best"_s << u"-f_best"_s << u""_s << u""_s << u""_s << url << plain;
        QTest::addRow("empty title")
            << u"/v/"_s << QString() << u""_s << u""_s << u""_s << url << plain;
        QTest::addRow("link that looks like an option")
            << u"/v/A"_s << u"A"_s << u""_s << u""_s << u""_s << u"--exec=touch pwned"_s
            << QStringList{u"-o"_s, u"{o}"_s, u"--"_s, u"--exec=touch pwned"_s};
    }

    void arguments() {
        QFETCH(QString, stem);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QString, codec);
        QFETCH(QString, proxy);
        QFETCH(QString, url);
        QFETCH(QStringList, expected);

        const QString output = kestrune::output_template(kestrune::staging_name(name));
        static const QRegularExpression inert(u"\\Akestrune-[0-9a-f]{16}\\.%\\(ext\\)s\\z"_s);
        QVERIFY2(inert.match(output).hasMatch(), qPrintable(output));
        expected.replaceInStrings(u"{o}"_s, output);

        kestrune::EngineRunOptions options;
        options.output_stem = stem;
        if (!format.isEmpty())
            options.format = format;
        if (!codec.isEmpty())
            options.postprocessors.push_back({u"FFmpegExtractAudio"_s, codec, {}});
        if (!proxy.isEmpty())
            options.proxy = proxy;
        QCOMPARE(kestrune::download_arguments(options, url), PROGRESS_ARGS + expected);
        // The proxy may hold a password: it never enters the argument list.
        if (!proxy.isEmpty())
            QVERIFY(!kestrune::download_arguments(options, url).join(u' ').contains(proxy));
    }

    // The proxy goes to the engine's standard input as a configuration line,
    // quoted so that the engine's shell-like splitting gives it back whole.
    void private_options_data() {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("none") << QString() << QByteArray();
        QTest::addRow("password") << u"SOCKS5://user:s3cret@127.0.0.1:1080"_s
                                  << QByteArray(
                                         "--proxy \"SOCKS5://user:s3cret@127.0.0.1:1080\"\n");
        QTest::addRow("quote, backslash, comment and space")
            << u"HTTPS://u:a\"b\\c #d e@h:1"_s
            << QByteArray("--proxy \"HTTPS://u:a\\\"b\\\\c #d e@h:1\"\n");
    }

    void private_options() {
        QFETCH(QString, proxy);
        QFETCH(QByteArray, expected);
        kestrune::EngineRunOptions options;
        if (!proxy.isNull())
            options.proxy = proxy;
        QCOMPARE(kestrune::private_options(options), expected);
    }

    // Cookies go the proxy's way: configuration lines on standard input,
    // never the argument list; a source the engine would misread is refused.
    void cookie_options_data() {
        using Kind = kestrune::CookieSource::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value"); // the file, or "browser[:profile]"
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("refused");
        QTest::addRow("none") << int(Kind::None) << QString() << QByteArray() << false;
        QTest::addRow("file") << int(Kind::File) << u"/home/u/cookies.txt"_s
                              << QByteArray("--cookies \"/home/u/cookies.txt\"\n") << false;
        QTest::addRow("Windows file, quote, comment")
            << int(Kind::File) << u"C:\\Users\\u \"x\" #1\\c.txt"_s
            << QByteArray("--cookies \"C:\\\\Users\\\\u \\\"x\\\" #1\\\\c.txt\"\n") << false;
        QTest::addRow("no file named") << int(Kind::File) << QString() << QByteArray() << true;
        QTest::addRow("firefox") << int(Kind::Browser) << u"firefox"_s
                                 << QByteArray("--cookies-from-browser \"firefox\"\n") << false;
        QTest::addRow("chrome with a profile")
            << int(Kind::Browser) << u"chrome:Profile 1"_s
            << QByteArray("--cookies-from-browser \"chrome:Profile 1\"\n") << false;
        QTest::addRow("unknown browser")
            << int(Kind::Browser) << u"netscape"_s << QByteArray() << true;
        QTest::addRow("option as a browser")
            << int(Kind::Browser) << u"--exec"_s << QByteArray() << true;
        QTest::addRow("profile naming a container")
            << int(Kind::Browser) << u"firefox:a::b"_s << QByteArray() << true;
    }

    void cookie_options() {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        QFETCH(bool, refused);
        kestrune::CookieSource source;
        source.kind = kestrune::CookieSource::Kind(kind);
        if (source.kind == kestrune::CookieSource::Kind::File) {
            source.file = value;
        } else {
            source.browser = value.section(u':', 0, 0);
            source.profile = value.section(u':', 1);
        }
        QCOMPARE(kestrune::cookie_options(source), expected);
        QCOMPARE(!kestrune::cookie_source_problem(source).isEmpty(), refused);

        kestrune::EngineRunOptions options;
        options.output_stem = u"/d/a"_s;
        options.proxy = u"http://127.0.0.1:3128"_s;
        options.cookies = source;
        QCOMPARE(kestrune::private_options(options),
                 QByteArray("--proxy \"http://127.0.0.1:3128\"\n") + expected);
        options.proxy.reset();
        const QStringList arguments = kestrune::download_arguments(options, u"a1"_s);
        QCOMPARE(arguments.contains(u"--config-locations"_s), !expected.isEmpty());
        if (!value.isEmpty())
            QVERIFY(!arguments.join(u' ').contains(value));
    }

    void staging_names_tell_names_apart() {
        QCOMPARE(kestrune::staging_name(u"a"_s), kestrune::staging_name(u"a"_s));
        QVERIFY(kestrune::staging_name(u"a"_s) != kestrune::staging_name(u"A"_s));
        QVERIFY(kestrune::staging_name(QString()) != kestrune::staging_name(u"a"_s));
    }

    void failure_reasons_data() {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");

        const QString refused = u"ERROR: [generic] None: Unable to download webpage: <urlopen "
                                u"error [Errno 111] Connection refused> (caused by "
                                u"URLError(ConnectionRefusedError(111, 'Connection refused')))"_s;
        QTest::addRow("not installed") << true << false << -1 << QStringList{}
                                       << u"yt-dlp is not installed or could not be started."_s;
        QTest::addRow("ffmpeg")
            << false << false << 1
            << QStringList{u"ERROR: Postprocessing: ffprobe and ffmpeg not found. Please install "
                           u"or provide the path using --ffmpeg-location"_s}
            << u"FFmpeg is not installed; it is needed to extract the audio."_s;
        QTest::addRow("403") << false << false << 1
                             << QStringList{u"ERROR: unable to download video data: HTTP Error "
                                            u"403: Forbidden"_s}
                             << u"The site refused the download (HTTP 403 Forbidden)."_s;
        QTest::addRow("429")
            << false << true << 1
            << QStringList{u"ERROR: [youtube] abc: Unable to download API page: HTTP Error 429: "
                           u"Too Many Requests"_s}
            << u"The site is limiting requests for now; try again later."_s;
        QTest::addRow("sign in")
            << false << false << 1
            << QStringList{u"ERROR: [youtube] abcdefghijk: Sign in to confirm your age. This "
                           u"video may be inappropriate for some users. Use --cookies-from-browser "
                           u"or --cookies for the authentication."_s}
            << kestrune::cause_text(kestrune::FailureCause::SignIn);
        QTest::addRow("proxy refused")
            << false << true << 1 << QStringList{refused} << u"The proxy could not be reached."_s;
        // Without a proxy a refused connection is the site's.
        QTest::addRow("site refused") << false << false << 1 << QStringList{refused}
                                      << kestrune::cause_text(kestrune::FailureCause::NoConnection);
        QTest::addRow("last line wins")
            << false << false << 1
            << QStringList{u"ERROR: first"_s, u"ERROR: [generic] Unsupported URL: x"_s}
            << u"Unsupported URL: x."_s;
        QTest::addRow("silent failure")
            << false << false << 2 << QStringList{} << u"yt-dlp failed with exit status 2."_s;
        QTest::addRow("crash") << false << false << -1 << QStringList{}
                               << u"yt-dlp stopped unexpectedly."_s;
    }

    void failure_reasons() {
        QFETCH(bool, missing);
        QFETCH(bool, proxy);
        QFETCH(int, exit_code);
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        const kestrune::DownloadFailure failure{missing, proxy, exit_code, lines};
        QCOMPARE(kestrune::readable_download_failure(failure), expected);
    }

    // A NUL would cut the argument short on its way to the program, so the
    // engine is not started at all; with no yt-dlp on PATH, starting it would
    // give the "not installed" reason instead.
    void nul_fails_before_the_engine_starts_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("expected");
        const QString nul(QChar(0));
        const QString title_reason =
            u"The title holds a NUL character, which no file name can hold."_s;
        const QString other_reason =
            u"The link or a setting holds a NUL character, which yt-dlp cannot be given."_s;
        QTest::addRow("title") << u"/d/ab"_s + nul + u"cd"_s << u"a1"_s << QString()
                               << title_reason;
        QTest::addRow("link") << u"/d/ab"_s << u"https://x/"_s + nul + u"-o"_s << QString()
                              << other_reason;
        QTest::addRow("proxy") << u"/d/ab"_s << u"a1"_s << u"socks5://h"_s + nul + u":1"_s
                               << other_reason;
    }

    void nul_fails_before_the_engine_starts() {
        QFETCH(QString, stem);
        QFETCH(QString, url);
        QFETCH(QString, proxy);
        QFETCH(QString, expected);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        kestrune::EngineRunOptions options;
        options.output_stem = stem;
        if (!proxy.isEmpty())
            options.proxy = proxy;
        kestrune::MediaEngine engine(std::move(options));
        const kestrune::DownloadOutcome outcome = engine.download(url);
        qputenv("PATH", path);
        QCOMPARE(outcome.kind, kestrune::DownloadOutcome::Kind::Failed);
        QCOMPARE(outcome.reason, expected);
    }
};

QTEST_GUILESS_MAIN(TestMediaEngineArgs)
#include "tst_media_engine_args.moc"
