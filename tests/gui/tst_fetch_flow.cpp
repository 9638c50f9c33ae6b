#include "classes/constants.h"
#include "classes/dialogs.h"
#include "classes/get_list_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "fakes/local_http_server.h"
#include "platform/failures.h"
#include "platform/http_client.h"
#include "support/dialog_watcher.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString CHECK_URL = u"Please check your URL"_s;
const QString URL_REJECTED = u"The URL is incorrect or unreachable."_s;

QString entry(const QString &id, const QString &title) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{u"id"_s, id}, {u"title"_s, title}})
                                 .toJson(QJsonDocument::Compact));
}

QString watch(const QString &id) {
    return kestrune::base_video_url() + id;
}

// The host that does not exist, as the HTTP client reports it; no lookup leaves
// the machine.
class NoSuchHost final : public kestrune::HttpClient {
public:
    QByteArray get(const QString &) override {
        throw kestrune::AddressFailure(u"Host nosuchhost.invalid not found"_s);
    }
};

} // namespace

class TestFetchFlow : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<FakeYtDlp> fake;
    std::unique_ptr<LocalHttpServer> server;

    static QPushButton *fetch_button(MainWindow &window) {
        return window.findChild<QPushButton *>(u"getVidListButton"_s);
    }

    // The rows of the table as (title, link).
    static VideoList rows(MainWindow &window) {
        VideoList list;
        for (int row = 0; row < window.model->rowCount(); ++row)
            list.append({window.model->item(row, 1)->text(), window.model->item(row, 2)->text()});
        return list;
    }

    static void fetch(MainWindow &window, const QString &text) {
        window.findChild<QLineEdit *>(u"chanUrlEdit"_s)->setText(text);
        fetch_button(window)->click();
    }

    void set_rules(const QJsonArray &rules) { fake->set_scenario({{u"rules"_s, rules}}); }

    static QJsonObject rule(const QString &contains, const QJsonArray &steps, int exit_code = 0) {
        return {{u"address_contains"_s, contains}, {u"steps"_s, steps}, {u"exit"_s, exit_code}};
    }

    void standard_rules() {
        set_rules({
            rule(u"/channel/UCchan/videos"_s, {out_step(entry(u"aaaaaaaaaaa"_s, u"Chan one"_s)),
                                               out_step(entry(u"bbbbbbbbbbb"_s, u"Chan two"_s))}),
            rule(u"list=PLmixed"_s, {out_step(entry(u"ccccccccccc"_s, u"Play one"_s)),
                                     out_step(entry(u"ppppppppppp"_s, u"[Private video]"_s)),
                                     out_step(entry(u"ddddddddddd"_s, u"Play two"_s))}),
            rule(u"list=PLempty"_s, {}),
            rule(u"/channel/UCbroken/videos"_s,
                 {err_step(u"ERROR: [youtube:tab] UCbroken: <urlopen error timed out>"_s)}, 1),
            rule(u"dQw4w9WgXcQ"_s, {out_step(u"{\"id\":\"dQw4w9WgXcQ\",\"title\":\"Single\"}"_s)}),
            rule(u"tItLeFaIlS0"_s, {out_step(u"{\"id\":\"tItLeFaIlS0\"}"_s)}),
            rule(u"gOnEgOnEgOn"_s, {err_step(u"ERROR: [youtube] gOnEgOnEgOn: Video unavailable"_s)},
                 1),
        });
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        fake = std::make_unique<FakeYtDlp>();
        server = std::make_unique<LocalHttpServer>();
        server->serve(u"/@chan"_s, "<html><script>{\"externalId\":\"UCchan\"}</script></html>");
        server->serve(u"/@nobody"_s, "<html>nothing</html>");
        server->serve_status(u"/@gone"_s, 404, "Not Found");
    }

    void init() { standard_rules(); }

    void successful_fetches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<VideoList>("expected");
        QTest::addColumn<int>("page_requests");

        const VideoList channel{{u"Chan one"_s, watch(u"aaaaaaaaaaa"_s)},
                                {u"Chan two"_s, watch(u"bbbbbbbbbbb"_s)}};
        QTest::addRow("channel resolved from its page") << u"/@chan"_s << channel << 1;
        QTest::addRow("channel segment, no page fetch")
            << u"https://www.youtube.com/channel/UCchan"_s << channel << 0;
        QTest::addRow("playlist with an unreadable video")
            << u"https://www.youtube.com/playlist?list=PLmixed"_s
            << VideoList{{u"Play one"_s, watch(u"ccccccccccc"_s)},
                         {u"Play two"_s, watch(u"ddddddddddd"_s)}}
            << 0;
        QTest::addRow("single video address")
            << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5s"_s
            << VideoList{{u"Single"_s, u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5s"_s}} << 0;
        QTest::addRow("bare identifier")
            << u"dQw4w9WgXcQ"_s << VideoList{{u"Single"_s, u"dQw4w9WgXcQ"_s}} << 0;
    }

    void successful_fetches() {
        QFETCH(QString, text);
        QFETCH(VideoList, expected);
        QFETCH(int, page_requests);
        if (text.startsWith(u'/'))
            text = server->url(text);

        MainWindow window;
        window.reinit_model();
        const qsizetype requests_before = server->requests().size();
        DialogWatcher dialogs;
        fetch(window, text);
        QVERIFY(!fetch_button(window)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(rows(window), expected);
        QCOMPARE(window.video_entries, expected);
        QVERIFY(dialogs.texts.isEmpty());
        QCOMPARE(server->requests().size() - requests_before, page_requests);
    }

    void failures_end_in_a_message_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Rows left behind: the rejected texts rebuild the table empty, every
        // other failure leaves it as it was.
        QTest::addColumn<int>("rows_after");

        QTest::addRow("empty text") << QString() << CHECK_URL << 1;
        QTest::addRow("short link without scheme") << u"youtu.be/dQw4w9WgXcQ"_s << CHECK_URL << 1;
        QTest::addRow("nothing after channel/")
            << u"https://www.youtube.com/channel/"_s << CHECK_URL << 1;
        QTest::addRow("playlist marker as channel")
            << u"https://www.youtube.com/channel/playlist"_s << CHECK_URL << 1;
        QTest::addRow("page without externalId") << u"/@nobody"_s << CHECK_URL << 1;
        QTest::addRow("page answered 404") << u"/@gone"_s << CHECK_URL << 1;
        QTest::addRow("refused connection") << u"http://127.0.0.1:1/@x"_s << CHECK_URL << 1;
        QTest::addRow("eleven characters, not an identifier")
            << u"hello world"_s << URL_REJECTED << 0;
        QTest::addRow("unavailable video")
            << u"gOnEgOnEgOn"_s << kestrune::cause_text(kestrune::FailureCause::Unavailable) << 0;
        QTest::addRow("watch page after a space")
            << u" https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s << URL_REJECTED << 0;
        QTest::addRow("empty playlist")
            << u"https://www.youtube.com/playlist?list=PLempty"_s << URL_REJECTED << 0;
        QTest::addRow("channel listing fails")
            << u"https://www.youtube.com/channel/UCbroken"_s
            << kestrune::cause_text(kestrune::FailureCause::NoConnection) << 1;
        QTest::addRow("title of a single video fails")
            << u"tItLeFaIlS0"_s << u"The video list could not be read."_s << 1;
    }

    void failures_end_in_a_message() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, rows_after);
        if (text.startsWith(u'/'))
            text = server->url(text);

        MainWindow window;
        window.reinit_model();
        window.video_entries = {{u"Earlier"_s, watch(u"eeeeeeeeeee"_s)}};
        window.populate_window_list();

        int rows_behind_dialog = -1;
        DialogWatcher dialogs([&] {
            // A rejected text's empty list is handled behind the open dialog.
            if (rows_after == 0)
                QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
            rows_behind_dialog = window.model->rowCount();
        });
        fetch(window, text);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts.size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(dialogs.titles, QStringList{u"URL error"_s});
        QCOMPARE(dialogs.texts, QStringList{message});
        // What yt-dlp said goes under "Details".
        if (text.contains(u"UCbroken"_s))
            QVERIFY2(dialogs.details.constFirst().contains(u"<urlopen error timed out>"_s),
                     qPrintable(dialogs.details.constFirst()));
        QCOMPARE(rows_behind_dialog, rows_after);
        QCOMPARE(window.model->rowCount(), rows_after);
        // Nothing more turns up later.
        QTest::qWait(200);
        QCOMPARE(dialogs.texts.size(), 1);
        QCOMPARE(window.model->rowCount(), rows_after);
    }

    // The rows come as yt-dlp finds them, with the count in the status bar;
    // the videos that cannot be had are counted at the end.
    void listing_fills_the_table_as_it_goes() {
        QTemporaryDir flags;
        QVERIFY(flags.isValid());
        const QString go_on = flags.filePath(u"go-on"_s);
        set_rules({rule(u"list=PLslow"_s, {out_step(entry(u"aaaaaaaaaaa"_s, u"One"_s)),
                                           out_step(entry(u"ppppppppppp"_s, u"[Private video]"_s)),
                                           out_step(entry(u"bbbbbbbbbbb"_s, u"Two"_s)),
                                           QJsonObject{{u"wait_for"_s, go_on}, {u"timeout"_s, 60}},
                                           out_step(entry(u"ccccccccccc"_s, u"Three"_s))})});
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/playlist?list=PLslow"_s);

        QTRY_COMPARE_WITH_TIMEOUT(window.model->rowCount(), 2, 30000);
        QCOMPARE(window.statusBar()->currentMessage(), u"Listing… 2 videos"_s);
        QVERIFY(!fetch_button(window)->isEnabled());
        QVERIFY(!window.findChild<QPushButton *>(u"stopButton"_s)->isHidden());

        QFile flag(go_on);
        QVERIFY(flag.open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(rows(window), (VideoList{{u"One"_s, watch(u"aaaaaaaaaaa"_s)},
                                          {u"Two"_s, watch(u"bbbbbbbbbbb"_s)},
                                          {u"Three"_s, watch(u"ccccccccccc"_s)}}));
        QCOMPARE(window.statusBar()->currentMessage(), u"1 unavailable video left out"_s);
        QVERIFY(window.findChild<QPushButton *>(u"stopButton"_s)->isHidden());
        QVERIFY(dialogs.texts.isEmpty());
    }

    void stop_keeps_what_was_found() {
        set_rules({rule(u"list=PLendless"_s, {out_step(entry(u"aaaaaaaaaaa"_s, u"One"_s)),
                                              out_step(entry(u"bbbbbbbbbbb"_s, u"Two"_s)),
                                              QJsonObject{{u"hang"_s, true}}})});
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/playlist?list=PLendless"_s);
        QTRY_COMPARE_WITH_TIMEOUT(window.model->rowCount(), 2, 30000);

        window.findChild<QPushButton *>(u"stopButton"_s)->click();
        QVERIFY(fetch_button(window)->isEnabled());
        QCOMPARE(window.statusBar()->currentMessage(), u"Listing stopped after 2 videos"_s);
        QTRY_VERIFY_WITH_TIMEOUT(window.get_list_thread->isFinished(), 10000);
        QTest::qWait(200);
        QCOMPARE(window.video_entries, (VideoList{{u"One"_s, watch(u"aaaaaaaaaaa"_s)},
                                                  {u"Two"_s, watch(u"bbbbbbbbbbb"_s)}}));
        QCOMPARE(window.model->rowCount(), 2);
        QVERIFY(dialogs.texts.isEmpty());
    }

    void host_that_does_not_exist() {
        kestrune::set_http_client(std::make_shared<NoSuchHost>());
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://nosuchhost.invalid/@someone"_s);
        kestrune::set_http_client(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(dialogs.texts, QStringList{CHECK_URL});
    }

    void engine_missing_says_so() {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/channel/UCchan"_s);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts.size(), 1, 30000);
        qputenv("PATH", path);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(dialogs.titles, QStringList{u"Missing program"_s});
        QVERIFY2(dialogs.texts.first().contains(u"sudo apt install yt-dlp"_s),
                 qPrintable(dialogs.texts.first()));
        QVERIFY(dialogs.texts.first().contains(u"yt-dlp.exe beside kestrune.exe"_s));
        // Nothing was started that could fail once more behind it.
        QTest::qWait(200);
        QCOMPARE(dialogs.texts.size(), 1);
    }

    void rejected_fetch_after_a_successful_one_empties_the_table() {
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/channel/UCchan"_s);
        QTRY_COMPARE_WITH_TIMEOUT(window.model->rowCount(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        GetListThread *first = window.get_list_thread;

        fetch(window, u"hello world"_s);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts.size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(window.model->rowCount(), 0);
        QVERIFY(window.video_entries.isEmpty());
        QVERIFY(window.get_list_thread != first);
    }

    void closing_the_window_stops_a_running_listing() {
        const QString pid_file = fake->dir() + u"/listing_pid"_s;
        set_rules(
            {rule(u"/channel/UChang/videos"_s,
                  {QJsonObject{{u"write"_s, pid_file}, {u"text"_s, u"{pid}"_s}},
                   out_step(entry(u"aaaaaaaaaaa"_s, u"One"_s)), QJsonObject{{u"hang"_s, true}}})});
        {
            MainWindow window;
            window.reinit_model();
            fetch(window, u"https://www.youtube.com/channel/UChang"_s);
            QTRY_VERIFY_WITH_TIMEOUT(QFile(pid_file).size() > 0, 30000);
            QVERIFY(window.get_list_thread->isRunning());
        }
        QFile file(pid_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int pid = file.readAll().toInt();
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 10000);
    }
};

QTEST_MAIN(TestFetchFlow)
#include "tst_fetch_flow.moc"
