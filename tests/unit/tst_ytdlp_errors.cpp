/*
 * Runs recorded standard error of yt-dlp through the code that turns a failed run into an
 * exception, a text for the user and a retry class. failed_run_from builds a result from a
 * recording, and map flattens the exception thrown for a result into values that can be compared.
 * Qt Test calls a slot ending in _data first, then runs the slot of the same name without the
 * suffix once for each row it added. The expected values describe what the recordings hold, so a
 * new recording may need its row adjusted.
 */
#include "platform/download_failure_text.h"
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
    // The macro has to expand to a string literal, because it is joined with "/" at compile time.
    // File names are relative to that directory.
    QFile file(QStringLiteral(KESTRUNE_TEST_DATA_DIR "/") + file_name);
    // QVERIFY cannot be used in a function that returns a value. Ending the program keeps an
    // unreadable recording from passing as a run that printed nothing.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing recording %s", qPrintable(file_name));
    YtDlpResult result;
    result.outcome = YtDlpResult::Outcome::Failed;
    // The rows without an ERROR line expect this number in their message, "yt-dlp ended with exit
    // code 1: ...".
    result.exit_code = 1;
    kestrune::LineBuffer lines;
    // Order matters: the tests below take the last error line as the one that decides. feed gives
    // finished lines, and finish, called after it, gives the text behind the last line ending, if
    // there is any.
    for (const QByteArray &line : lines.feed(file.readAll()))
        result.add_stderr_line(QString::fromUtf8(line));
    if (const std::optional<QByteArray> last = lines.finish())
        result.add_stderr_line(QString::fromUtf8(*last));
    return result;
}

// The kind the mapping threw, most specific first, with its attributes.
struct Mapped {
    // One of the words set in map; "none" means that nothing was thrown.
    QString kind;
    QString message;
    // Stays 0 unless the kind is "http".
    int code = 0;
    QString reason;
};

// Turns the outcome of throw_run_failure into data. The first handler that fits wins, and an
// HttpErrorStatus is also an AddressFailure, so its handler has to stay in front; behind it a 404
// would come out as "address" with code 0. An exception of a type not listed here leaves the
// function and fails the test.
Mapped map(const YtDlpResult &result) {
    try {
        kestrune::throw_run_failure(result);
        // Reached when throw_run_failure returns, which is what a run that succeeded must lead to.
        return {u"none"_s, {}, 0, {}};
    } catch (const kestrune::EngineProblem &failure) {
        return {u"problem"_s, failure.message(), 0, {}};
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
        // QFETCH looks a column up by the name and type of its variable, so both have to change
        // together. Rows stream their values in the order of these columns.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        // The start is enough, so a row can stop before text that does not matter to it, as
        // "[youtube] " does.
        QTest::addColumn<QString>("message_start");

        QTest::addRow("404 with the server's own reason")
            << u"ytdlp-2023.03.04/stderr/http_404_file_not_found.txt"_s << u"http"_s << 404
            << u"File not found"_s << u"HTTP Error 404: File not found"_s;
        // Same code as the row above but another phrase: the reason has to be read from yt-dlp's
        // text and cannot be looked up from the number 404.
        QTest::addRow("404 of a playlist page")
            << u"ytdlp-2023.03.04/stderr/http_404_not_found.txt"_s << u"http"_s << 404
            << u"Not Found"_s << u"HTTP Error 404: Not Found"_s;
        // A rate limit, a refused connection or a sign-in says nothing about
        // whether the video or playlist exists.
        QTest::addRow("429 after a warning of the same")
            << u"ytdlp-2023.03.04/stderr/http_429_after_warning.txt"_s << u"problem"_s << 0
            << QString() << u"[youtube] "_s;
        QTest::addRow("connection refused")
            << u"ytdlp-2023.03.04/stderr/connection_refused.txt"_s << u"problem"_s << 0 << QString()
            << u"[generic] None: Unable to download webpage: <urlopen error [Errno 111]"_s;
        // A URL that yt-dlp turns down is kept apart from a server that could not be reached:
        // "metadata" here, "problem" above.
        QTest::addRow("not a URL")
            << u"ytdlp-2023.03.04/stderr/not_a_valid_url.txt"_s << u"metadata"_s << 0 << QString()
            << u"[generic] None: 'notaurl' is not a valid URL."_s;
        // The port is part of the recording; the 2026 recording below has another one.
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
            << u"ytdlp-2023.03.04/stderr/age_restricted.txt"_s << u"problem"_s << 0 << QString()
            << u"[youtube] ddddddddddd: Sign in to confirm your age."_s;
        // With no error line to quote, the message is built from the exit code and the line that
        // names the exception, with which a Python traceback ends.
        QTest::addRow("crash without an ERROR line")
            << u"ytdlp-2023.03.04/stderr/traceback_without_error_line.txt"_s << u"metadata"_s << 0
            << QString()
            << u"yt-dlp ended with exit code 1: ModuleNotFoundError: No module named 'yt_dlp'"_s;
        // The same failures as the current engine words them, behind its own
        // warning that it is getting old.
        QTest::addRow("2026: 404 with the server's own reason")
            << u"ytdlp-2026.08.19/stderr/http_404_file_not_found.txt"_s << u"http"_s << 404
            << u"File not found"_s << u"HTTP Error 404: File not found"_s;
        // The wording differs from 2023, which has "None" for "clip" and a urlopen error, yet the
        // kind has to stay the same.
        QTest::addRow("2026: connection refused")
            << u"ytdlp-2026.08.19/stderr/connection_refused.txt"_s << u"problem"_s << 0 << QString()
            << u"[generic] clip: Unable to download webpage: HTTPConnection"_s;
        // Here no "None:" stands between the extractor and the text, so recognising the failure
        // must not depend on it.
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
        // A failed check ends the row, so the kind goes first: a wrong exception class would
        // explain a wrong code or reason.
        QCOMPARE(mapped.kind, kind);
        QCOMPARE(mapped.code, code);
        QCOMPARE(mapped.reason, reason);
        QVERIFY2(mapped.message.startsWith(message_start), qPrintable(mapped.message));
    }

    // The results of this test hold no standard error lines, so the outcome has to be enough to
    // choose the exception.
    void outcomes_without_stderr_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("kind");
        QTest::addRow("succeeded") << int(YtDlpResult::Outcome::Succeeded) << u"none"_s;
        QTest::addRow("missing") << int(YtDlpResult::Outcome::Missing) << u"missing"_s;
        QTest::addRow("stopped") << int(YtDlpResult::Outcome::Stopped) << u"stopped"_s;
        // A timeout has no kind of its own and shares EngineProblem with refused connections and
        // rate limits.
        QTest::addRow("silent too long") << int(YtDlpResult::Outcome::TimedOut) << u"problem"_s;
    }

    void outcomes_without_stderr() {
        QFETCH(int, outcome);
        QFETCH(QString, kind);
        YtDlpResult result;
        result.outcome = YtDlpResult::Outcome(outcome);
        // Keeps a run that did not succeed from carrying the exit code of success.
        result.exit_code = outcome == int(YtDlpResult::Outcome::Succeeded) ? 0 : -1;
        const Mapped mapped = map(result);
        QCOMPARE(mapped.kind, kind);
        // Checks two words instead of the sentence: the user must learn which program is missing
        // and that it has to be installed.
        if (kind == u"missing"_s)
            QVERIFY(mapped.message.contains(u"yt-dlp"_s) && mapped.message.contains(u"install"_s));
    }

    // Each failure class as both engine versions print it: the listing
    // dialog's text, the technical detail under "Details", and the row's tool
    // tip after a failed download.
    void messages_by_engine_version_data() {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tool_tip");

        using kestrune::cause_text;
        using kestrune::FailureCause;
        // Spelled out here, while the texts below come from cause_text. Rewording a cause
        // therefore does not break the rows, which check that the right cause is chosen.
        const QString rejected = u"The URL is incorrect or unreachable."_s;
        const QString offline = cause_text(FailureCause::NoConnection);
        const QString sign_in = cause_text(FailureCause::SignIn);
        const QString gone = cause_text(FailureCause::Unavailable);
        const QString outdated = cause_text(FailureCause::EngineOutdated);
        const QString limited = cause_text(FailureCause::RateLimited);
        const QString server = cause_text(FailureCause::ServerError);
        const QString not_written = cause_text(FailureCause::FileNotWritten);
        // Both versions share one set of expectations, so a file name used below has to exist in
        // both directories.
        for (const QString &version : {u"2023.03.04"_s, u"2026.08.19"_s}) {
            const QString directory = u"ytdlp-"_s + version + u"/stderr/"_s;
            const auto row = [&](const char *name, const QString &file, const QString &message,
                                 const QString &tool_tip) {
                // The version in front keeps row names unique, as in "2023.03.04 refused" and
                // "2026.08.19 refused".
                QTest::addRow("%s %s", qPrintable(version), name)
                    << directory << file << message << tool_tip;
            };
            row("refused", u"connection_refused.txt"_s, offline, offline);
            row("read timeout", u"read_timeout.txt"_s, offline, offline);
            row("reset", u"connection_reset.txt"_s, offline, offline);
            // Dialog and tool tip differ for this row and the next: the dialog speaks of the URL,
            // the tool tip quotes yt-dlp.
            row("404", u"http_404.txt"_s, rejected,
                u"Unable to download webpage: HTTP Error 404: File not found."_s);
            // The 2023 engine writes "[generic] None: 'notaurl' is not a valid URL.", the 2026 one
            // has no "None:". The tool tip drops what stands before the quote, so both give the
            // same sentence.
            row("not a URL", u"not_a_valid_url.txt"_s, rejected,
                u"'notaurl' is not a valid URL."_s);
            row("429", u"http_429.txt"_s, limited, limited);
            row("rate limit", u"rate_limited.txt"_s, limited, limited);
            row("503", u"http_503.txt"_s, server, server);
            row("folder removed", u"folder_deleted.txt"_s, not_written, not_written);
            row("file in use", u"file_in_use.txt"_s, not_written, not_written);
            // Both checks ask the user to sign in, but their retry classes differ further down.
            row("bot check", u"sign_in_bot.txt"_s, sign_in, sign_in);
            row("age check", u"age_check.txt"_s, sign_in, sign_in);
            row("private", u"private_video.txt"_s, gone, gone);
            row("removed", u"removed_video.txt"_s, gone, gone);
            row("members only", u"members_only.txt"_s, gone, gone);
            row("outdated engine", u"engine_outdated.txt"_s, outdated, outdated);
        }
    }

    // Sends one recording down two paths: as an exception to the listing dialog, and as bare error
    // lines to the tool tip of a download.
    void messages_by_engine_version() {
        QFETCH(QString, directory);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QString, tool_tip);
        const YtDlpResult result = failed_run_from(directory + file);
        // constLast below needs a list that is not empty, so a recording without an error line
        // does not fit this table.
        QVERIFY(!result.error_lines.isEmpty());

        try {
            kestrune::throw_run_failure(result);
            QFAIL("no failure");
        } catch (const kestrune::Failure &failure) {
            const kestrune::UserMessage shown = kestrune::listing_failure_message(failure);
            QCOMPARE(shown.text, message);
            // The detail is what yt-dlp said, its last error included.
            QVERIFY2(shown.details.contains(result.error_lines.constLast()),
                     qPrintable(shown.details));
        }

        // Built straight from the error lines, so this half does not depend on which exception was
        // thrown above.
        const kestrune::DownloadFailure failure{false, false, 1, result.error_lines};
        const QString tip = kestrune::readable_download_failure(failure);
        QCOMPARE(tip, tool_tip);
        // This matters most for the rows whose tip quotes yt-dlp: the 404 has to end after the
        // server's reason, without the advice and the Python error that yt-dlp may append.
        for (const QString &boilerplate : {u"please report"_s, u"yt-dlp -U"_s, u"caused by"_s})
            QVERIFY2(!tip.contains(boilerplate, Qt::CaseInsensitive), qPrintable(tip));
    }

    // What the download manager may do after each failure, as both engine
    // versions word it.
    void retry_class_from_recordings_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("retry");
        using kestrune::RetryClass;
        for (const QString &version : {u"2023.03.04"_s, u"2026.08.19"_s}) {
            // The class cannot be derived from the text shown to the user. Refused, reset and
            // timed out connections share one text, yet a refused one is None and the others are
            // Transient; bot check and age check share one text too and have a class each.
            for (const auto &[name, retry] : {std::pair{"http_429", RetryClass::RateLimited},
                                              std::pair{"rate_limited", RetryClass::RateLimited},
                                              std::pair{"sign_in_bot", RetryClass::BotCheck},
                                              std::pair{"age_check", RetryClass::AgeCheck},
                                              std::pair{"http_503", RetryClass::Transient},
                                              std::pair{"connection_reset", RetryClass::Transient},
                                              std::pair{"read_timeout", RetryClass::Transient},
                                              std::pair{"connection_refused", RetryClass::None},
                                              std::pair{"http_404", RetryClass::None},
                                              std::pair{"private_video", RetryClass::None},
                                              std::pair{"members_only", RetryClass::None},
                                              std::pair{"folder_deleted", RetryClass::None},
                                              std::pair{"engine_outdated", RetryClass::None}}) {
                QTest::addRow("%s %s", qPrintable(version), name)
                    << u"ytdlp-%1/stderr/%2.txt"_s.arg(version, QString::fromLatin1(name))
                    << int(retry);
            }
        }
        // Stands outside the loop because it applies to one version. A warning about the same
        // status comes before the error and must not disturb the result.
        QTest::addRow("2023 429 after a warning")
            << u"ytdlp-2023.03.04/stderr/http_429_after_warning.txt"_s
            << int(RetryClass::RateLimited);
    }

    void retry_class_from_recordings() {
        QFETCH(QString, file);
        QFETCH(int, retry);
        const YtDlpResult result = failed_run_from(file);
        QVERIFY(!result.error_lines.isEmpty());
        // The class is read from the text of the last error line alone, without the outcome or the
        // exit code.
        QCOMPARE(int(kestrune::retry_class(result.error_lines.constLast())), retry);
    }

    // Uses the recording that map reports as "http", but catches it through the base class.
    void http_error_status_is_an_address_failure() {
        // Whoever takes address failures takes HTTP error statuses too.
        try {
            kestrune::throw_run_failure(
                failed_run_from(u"ytdlp-2023.03.04/stderr/http_404_not_found.txt"_s));
            QFAIL("no failure");
        } catch (const kestrune::AddressFailure &failure) {
            // reason() holds the whole phrase with the status, while reason_phrase(), used in map,
            // gives just "Not Found" for the same recording.
            QCOMPARE(failure.reason(), u"HTTP Error 404: Not Found"_s);
        }
    }
};

// Runs the tests without creating an application object, so the code under test must not rely on
// one. The moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestYtDlpErrors)
#include "tst_ytdlp_errors.moc"
