#include "platform/failures.h"
#include "platform/ytdlp_errors.h"
#include "platform/ytdlp_output.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::YtDlpResult;

namespace {

// A failed run whose standard error is the recording, read as the runner
// reads it.
YtDlpResult failed_run_from(const QString &file_name) {
    QFile file(QStringLiteral(KESTRUNE_TEST_DATA_DIR "/") + file_name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing recording %s", qPrintable(file_name));
    YtDlpResult result;
    result.outcome = YtDlpResult::Outcome::Failed;
    result.exit_code = 1;
    kestrune::LineBuffer lines;
    for (const QByteArray &line : lines.feed(file.readAll()))
        result.add_stderr_line(QString::fromUtf8(line));
    if (const std::optional<QByteArray> last = lines.finish())
        result.add_stderr_line(QString::fromUtf8(*last));
    return result;
}

// The kind the mapping threw, most specific first, with its attributes.
struct Mapped {
    QString kind;
    QString message;
    int code = 0;
    QString reason;
};

Mapped map(const YtDlpResult &result) {
    try {
        kestrune::throw_run_failure(result);
        return {u"none"_s, {}, 0, {}};
    } catch (const kestrune::HttpErrorStatus &failure) {
        return {u"http"_s, failure.message(), failure.code(), failure.reason_phrase()};
    } catch (const kestrune::AddressFailure &failure) {
        return {u"address"_s, failure.message(), 0, {}};
    } catch (const kestrune::VideoUnavailableFailure &failure) {
        return {u"unavailable"_s, failure.message(), 0, {}};
    } catch (const kestrune::MetadataClientFailure &failure) {
        return {u"metadata"_s, failure.message(), 0, {}};
    } catch (const kestrune::EngineMissing &failure) {
        return {u"missing"_s, failure.message(), 0, {}};
    } catch (const kestrune::RunStopped &failure) {
        return {u"stopped"_s, failure.message(), 0, {}};
    }
}

} // namespace

class TestYtDlpErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recorded_stderr_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message_start");

        QTest::addRow("404 with the server's own reason")
            << u"ytdlp-2023.03.04/stderr/http_404_file_not_found.txt"_s << u"http"_s << 404
            << u"File not found"_s << u"HTTP Error 404: File not found"_s;
        QTest::addRow("404 of a playlist page")
            << u"ytdlp-2023.03.04/stderr/http_404_not_found.txt"_s << u"http"_s << 404
            << u"Not Found"_s << u"HTTP Error 404: Not Found"_s;
        QTest::addRow("429 after a warning of the same")
            << u"ytdlp-2023.03.04/stderr/http_429_after_warning.txt"_s << u"http"_s << 429
            << u"Too Many Requests"_s << u"HTTP Error 429: Too Many Requests"_s;
        QTest::addRow("connection refused")
            << u"ytdlp-2023.03.04/stderr/connection_refused.txt"_s << u"metadata"_s << 0
            << QString()
            << u"[generic] None: Unable to download webpage: <urlopen error [Errno 111]"_s;
        QTest::addRow("not a URL")
            << u"ytdlp-2023.03.04/stderr/not_a_valid_url.txt"_s << u"metadata"_s << 0 << QString()
            << u"[generic] None: 'notaurl' is not a valid URL."_s;
        QTest::addRow("unsupported URL")
            << u"ytdlp-2023.03.04/stderr/unsupported_url.txt"_s << u"metadata"_s << 0 << QString()
            << u"Unsupported URL: http://127.0.0.1:18471/page.html"_s;
        QTest::addRow("video unavailable")
            << u"ytdlp-2023.03.04/stderr/video_unavailable.txt"_s << u"unavailable"_s << 0
            << QString() << u"[youtube] aaaaaaaaaaa: Video unavailable"_s;
        QTest::addRow("private video")
            << u"ytdlp-2023.03.04/stderr/private_video.txt"_s << u"unavailable"_s << 0 << QString()
            << u"[youtube] bbbbbbbbbbb: Private video."_s;
        QTest::addRow("removed by the uploader")
            << u"ytdlp-2023.03.04/stderr/removed_by_uploader.txt"_s << u"unavailable"_s << 0
            << QString()
            << u"[youtube] ccccccccccc: Video unavailable. This video has been removed"_s;
        QTest::addRow("age check is no unavailability")
            << u"ytdlp-2023.03.04/stderr/age_restricted.txt"_s << u"metadata"_s << 0 << QString()
            << u"[youtube] ddddddddddd: Sign in to confirm your age."_s;
        QTest::addRow("crash without an ERROR line")
            << u"ytdlp-2023.03.04/stderr/traceback_without_error_line.txt"_s << u"metadata"_s << 0
            << QString()
            << u"yt-dlp ended with exit code 1: ModuleNotFoundError: No module named 'yt_dlp'"_s;
        // The same failures as the current engine words them, behind its own
        // warning that it is getting old.
        QTest::addRow("2026: 404 with the server's own reason")
            << u"ytdlp-2026.08.19/stderr/http_404_file_not_found.txt"_s << u"http"_s << 404
            << u"File not found"_s << u"HTTP Error 404: File not found"_s;
        QTest::addRow("2026: connection refused")
            << u"ytdlp-2026.08.19/stderr/connection_refused.txt"_s << u"metadata"_s << 0
            << QString() << u"[generic] clip: Unable to download webpage: HTTPConnection"_s;
        QTest::addRow("2026: not a URL")
            << u"ytdlp-2026.08.19/stderr/not_a_valid_url.txt"_s << u"metadata"_s << 0 << QString()
            << u"[generic] 'notaurl' is not a valid URL"_s;
        QTest::addRow("2026: unsupported URL")
            << u"ytdlp-2026.08.19/stderr/unsupported_url.txt"_s << u"metadata"_s << 0 << QString()
            << u"Unsupported URL: http://127.0.0.1:18765/page.html"_s;
        // The old engine refuses an option it does not know without an ERROR
        // line.
        QTest::addRow("2023: unknown option")
            << u"ytdlp-2023.03.04/stderr/unknown_option.txt"_s << u"metadata"_s << 0 << QString()
            << u"yt-dlp ended with exit code 1: yt-dlp: error: no such option: --js-runtimes"_s;
    }

    void recorded_stderr() {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, reason);
        QFETCH(QString, message_start);

        const Mapped mapped = map(failed_run_from(file));
        QCOMPARE(mapped.kind, kind);
        QCOMPARE(mapped.code, code);
        QCOMPARE(mapped.reason, reason);
        QVERIFY2(mapped.message.startsWith(message_start), qPrintable(mapped.message));
    }

    void outcomes_without_stderr_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("kind");
        QTest::addRow("succeeded") << int(YtDlpResult::Outcome::Succeeded) << u"none"_s;
        QTest::addRow("missing") << int(YtDlpResult::Outcome::Missing) << u"missing"_s;
        QTest::addRow("stopped") << int(YtDlpResult::Outcome::Stopped) << u"stopped"_s;
        QTest::addRow("silent too long") << int(YtDlpResult::Outcome::TimedOut) << u"metadata"_s;
    }

    void outcomes_without_stderr() {
        QFETCH(int, outcome);
        QFETCH(QString, kind);
        YtDlpResult result;
        result.outcome = YtDlpResult::Outcome(outcome);
        result.exit_code = outcome == int(YtDlpResult::Outcome::Succeeded) ? 0 : -1;
        const Mapped mapped = map(result);
        QCOMPARE(mapped.kind, kind);
        if (kind == u"missing"_s)
            QVERIFY(mapped.message.contains(u"yt-dlp"_s) && mapped.message.contains(u"install"_s));
    }

    void http_error_status_is_an_address_failure() {
        // Whoever takes address failures takes HTTP error statuses too.
        try {
            kestrune::throw_run_failure(
                failed_run_from(u"ytdlp-2023.03.04/stderr/http_404_not_found.txt"_s));
            QFAIL("no failure");
        } catch (const kestrune::AddressFailure &failure) {
            QCOMPARE(failure.reason(), u"HTTP Error 404: Not Found"_s);
        }
    }
};

QTEST_APPLESS_MAIN(TestYtDlpErrors)
#include "tst_ytdlp_errors.moc"
