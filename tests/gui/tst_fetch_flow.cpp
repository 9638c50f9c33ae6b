/*
 * Drives the main window from an address typed, dropped or picked as a source to the table rows,
 * status text or dialog that the fetch must end in. A scripted fake yt-dlp answers the listings
 * and local HTTP servers answer for the site's web pages. The fake, the page server and the
 * temporary home serve the whole run, while the fake's rules and the HTTP client are set anew
 * before each test. A fetch runs on after the click that starts it, so the tests wait for the
 * fetch button to be enabled again before they judge the final state. Sources recorded by one test
 * are still there for the tests after it.
 */
#include "classes/constants.h"
#include "classes/dialogs.h"
#include "classes/get_list_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "classes/source_address.h"
#include "classes/sources_view.h"
#include "fakes/fake_ytdlp.h"
#include "fakes/local_http_server.h"
#include "fakes/slow_http_server.h"
#include "platform/failures.h"
#include "platform/http_client.h"
#include "support/dialog_watcher.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both texts are compared with the whole dialog text, so a change of wording in the program has to
// be repeated here.
const QString CHECK_URL = u"Please check your URL"_s;
const QString URL_REJECTED = u"The URL is incorrect or unreachable."_s;

// Builds one line of yt-dlp output. The compact form matters: the indented form that toJson gives
// by default would spread the object over several lines.
QString entry(const QString &id, const QString &title) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{u"id"_s, id}, {u"title"_s, title}})
                                 .toJson(QJsonDocument::Compact));
}

// The link that the table should show for a listed video; the identifier is appended as it is,
// without escaping.
QString watch(const QString &id) {
    return kestrune::base_video_url() + id;
}

// The real HTTP client, with the site's web host served from a local server:
// what the fetch asks of the site arrives there instead.
class SiteOnLocalServer final : public kestrune::HttpClient {
public:
    // Without limits given, the HTTP client's own defaults apply; the deadline test passes shorter
    // ones.
    SiteOnLocalServer(QString base, kestrune::QtHttpClient::Limits limits = {})
        : base_(std::move(base))
        , limits_(limits) {}
    QByteArray get(const QString &address) override {
        const QString site = u"https://"_s + kestrune::web_host();
        QString local = address;
        if (local.startsWith(site))
            local = base_ + local.mid(site.size());
        return kestrune::QtHttpClient(limits_).get(local);
    }

private:
    QString base_;
    kestrune::QtHttpClient::Limits limits_;
};

// The host that does not exist, as the HTTP client reports it; no lookup leaves
// the machine.
class NoSuchHost final : public kestrune::HttpClient {
public:
    // Fails for whatever address is asked. The offline test expects this exact text under the
    // dialog's Details.
    QByteArray get(const QString &) override {
        throw kestrune::AddressFailure(u"Host nosuchhost.invalid not found"_s);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to get the rows for the test of the same name.
class TestFetchFlow : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Created in initTestCase rather than with the object, so that the temporary home is already
    // in use when the fake and the server start.
    std::unique_ptr<FakeYtDlp> fake;
    std::unique_ptr<LocalHttpServer> server;

    // Looks the button up by its object name. A renamed widget would give a null pointer here,
    // which the callers use without a check.
    static QPushButton *fetch_button(MainWindow &window) {
        return window.findChild<QPushButton *>(u"getVidListButton"_s);
    }

    // The rows of the table as (title, link).
    static VideoList rows(MainWindow &window) {
        // Reads the cells as the table gives them out, column 1 for the title and column 2 for the
        // link. That is a different path from model->videos(), so some tests compare both.
        VideoList list;
        for (int row = 0; row < window.model->rowCount(); ++row)
            list.append({cell_text(*window.model, row, 1), cell_text(*window.model, row, 2)});
        return list;
    }

    // Returns as soon as the fetch has been started. A click on a disabled button does nothing, so
    // a test that fetches twice must wait for the button in between.
    static void fetch(MainWindow &window, const QString &text) {
        window.findChild<QLineEdit *>(u"chanUrlEdit"_s)->setText(text);
        fetch_button(window)->click();
    }

    // The scenario handed over holds these rules alone; a test that calls this after init() works
    // without the standard ones.
    void set_rules(const QJsonArray &rules) { fake->set_scenario({{u"rules"_s, rules}}); }

    // Ties a part of the address given to yt-dlp to what the fake then prints and the code it
    // exits with. The failing listings here pair an error line with exit code 1.
    static QJsonObject rule(const QString &contains, const QJsonArray &steps, int exit_code = 0) {
        return {{u"address_contains"_s, contains}, {u"steps"_s, steps}, {u"exit"_s, exit_code}};
    }

    // The address parts are those the program must arrive at, not those typed: @chan has to become
    // /channel/UCchan/videos before any video is listed. An empty step list with exit code 0
    // stands for a listing that succeeds and finds nothing, and tItLeFaIlS0 answers with an
    // identifier but no title.
    void standard_rules() {
        set_rules({
            rule(u"/channel/UCchan/videos"_s, {out_step(entry(u"aaaaaaaaaaa"_s, u"Chan one"_s)),
                                               out_step(entry(u"bbbbbbbbbbb"_s, u"Chan two"_s))}),
            rule(u"list=PLmixed"_s, {out_step(entry(u"ccccccccccc"_s, u"Play one"_s)),
                                     out_step(entry(u"ppppppppppp"_s, u"[Private video]"_s)),
                                     out_step(entry(u"ddddddddddd"_s, u"Play two"_s))}),
            rule(u"list=PLempty"_s, {}),
            rule(u"/channel/UCempty/videos"_s, {}),
            rule(u"/channel/UCbroken/videos"_s,
                 {err_step(u"ERROR: [youtube:tab] UCbroken: <urlopen error timed out>"_s)}, 1),
            rule(u"dQw4w9WgXcQ"_s, {out_step(u"{\"id\":\"dQw4w9WgXcQ\",\"title\":\"Single\"}"_s)}),
            rule(u"tItLeFaIlS0"_s, {out_step(u"{\"id\":\"tItLeFaIlS0\"}"_s)}),
            rule(u"gOnEgOnEgOn"_s, {err_step(u"ERROR: [youtube] gOnEgOnEgOn: Video unavailable"_s)},
                 1),
        });
    }

private Q_SLOTS:
    // The home is switched before the settings instance is dropped, so that the next instance
    // starts from the temporary home and not from the user's own settings.
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        fake = std::make_unique<FakeYtDlp>();
        server = std::make_unique<LocalHttpServer>();
        // The channel's identifier is found in the page as externalId. The pages differ in just
        // that: @chan leads to a channel with two videos, @quiet to an empty one, @nobody has no
        // identifier and @gone answers 404.
        server->serve(u"/@chan"_s, "<html><script>{\"externalId\":\"UCchan\"}</script></html>");
        server->serve(u"/@nobody"_s, "<html>nothing</html>");
        server->serve_status(u"/@gone"_s, 404, "Not Found");
        server->serve(u"/@quiet"_s, "<html>{\"externalId\":\"UCempty\"}</html>");
    }

    // Runs before every test and before each data row, so rules or a client replaced by one test
    // do not reach the next.
    void init() {
        standard_rules();
        // The URL for an empty path serves as the base, to which the client appends the path of
        // the site's address.
        kestrune::set_http_client(std::make_shared<SiteOnLocalServer>(server->url(QString())));
    }

    void cleanup() { kestrune::set_http_client(nullptr); }

    // The last column is the number of requests the page server must get: 1 where the channel's
    // identifier has to be read from its page, 0 where the typed text already holds all that
    // yt-dlp needs.
    void successful_fetches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<VideoList>("expected");
        QTest::addColumn<int>("page_requests");

        const VideoList channel{{u"Chan one"_s, watch(u"aaaaaaaaaaa"_s)},
                                {u"Chan two"_s, watch(u"bbbbbbbbbbb"_s)}};
        QTest::addRow("channel resolved from its page")
            << u"https://www.youtube.com/@chan"_s << channel << 1;
        QTest::addRow("channel page, videos tab, mobile host")
            << u"https://m.youtube.com/@chan/videos"_s << channel << 1;
        QTest::addRow("handle alone") << u"@chan"_s << channel << 1;
        // The identifier stands in the address itself, so reading the page would be a wasted
        // request; the count of 0 pins that.
        QTest::addRow("channel segment, no page fetch")
            << u"https://www.youtube.com/channel/UCchan"_s << channel << 0;
        // The fake prints three entries for this list, and the one titled [Private video] must not
        // become a row.
        QTest::addRow("playlist with an unreadable video")
            << u"https://www.youtube.com/playlist?list=PLmixed"_s
            << VideoList{{u"Play one"_s, watch(u"ccccccccccc"_s)},
                         {u"Play two"_s, watch(u"ddddddddddd"_s)}}
            << 0;
        // A watch address keeps its link as typed, here with &t=5s, and a bare identifier stays
        // bare in the link column. The share, shorts and mix rows below get the plain watch
        // address instead.
        QTest::addRow("single video address")
            << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5s"_s
            << VideoList{{u"Single"_s, u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5s"_s}} << 0;
        QTest::addRow("bare identifier")
            << u"dQw4w9WgXcQ"_s << VideoList{{u"Single"_s, u"dQw4w9WgXcQ"_s}} << 0;
        const VideoList single{{u"Single"_s, watch(u"dQw4w9WgXcQ"_s)}};
        QTest::addRow("share link without scheme") << u"youtu.be/dQw4w9WgXcQ?si=x"_s << single << 0;
        // The spaces at both ends must be gone from the link in the table.
        QTest::addRow("watch page after a space")
            << u" https://www.youtube.com/watch?v=dQw4w9WgXcQ "_s
            << VideoList{{u"Single"_s, u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s}} << 0;
        // The address names both a video and a list. The video wins, so one row is expected and no
        // list is asked for.
        QTest::addRow("mix on a video: the video")
            << u"https://music.youtube.com/watch?v=dQw4w9WgXcQ&list=RDdQw4w9WgXcQ"_s << single << 0;
        QTest::addRow("shorts") << u"https://www.youtube.com/shorts/dQw4w9WgXcQ"_s << single << 0;
    }

    void successful_fetches() {
        QFETCH(QString, text);
        QFETCH(VideoList, expected);
        QFETCH(int, page_requests);

        // The table's model must be set up by reinit_model() before the first fetch or look at the
        // rows; every test begins this way.
        MainWindow window;
        window.reinit_model();
        // The server counts requests over the whole run, so only the difference from here on
        // belongs to this fetch.
        const qsizetype requests_before = server->requests().size();
        DialogWatcher dialogs;
        fetch(window, text);
        // Shows that the fetch has begun by the time the click returns. Without this check the
        // wait below could pass at once for a fetch that never started.
        QVERIFY(!fetch_button(window)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(rows(window), expected);
        QCOMPARE(window.model->videos(), expected);
        QVERIFY(dialogs.texts.isEmpty());
        QCOMPARE(server->requests().size() - requests_before, page_requests);
    }

    // Every row starts with one earlier video in the table, so rows_after is 1 where that video
    // must survive and 0 where the table is emptied.
    void failures_end_in_a_message_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Rows left behind: the rejected texts rebuild the table empty, every
        // other failure leaves it as it was.
        QTest::addColumn<int>("rows_after");

        QTest::addRow("empty text") << QString() << CHECK_URL << 1;
        QTest::addRow("nothing after channel/")
            << u"https://www.youtube.com/channel/"_s << CHECK_URL << 1;
        QTest::addRow("playlist marker as channel")
            << u"https://www.youtube.com/channel/playlist"_s << CHECK_URL << 1;
        QTest::addRow("page without externalId")
            << u"https://www.youtube.com/@nobody"_s << CHECK_URL << 1;
        QTest::addRow("page answered 404") << u"https://www.youtube.com/@gone"_s << CHECK_URL << 1;
        QTest::addRow("another host") << u"https://example.com/watch?v=dQw4w9WgXcQ"_s
                                      << kestrune::understood_addresses_message() << 1;
        // The page server does have this page, with a usable externalId; the address must still be
        // turned down because its host is not the site's.
        QTest::addRow("a local address")
            << server->url(u"/@chan"_s) << kestrune::understood_addresses_message() << 1;
        // Five letters, a space and five letters make 11 characters, the length of a video
        // identifier, so the length alone must not decide.
        QTest::addRow("eleven characters, not an identifier")
            << u"hello world"_s << URL_REJECTED << 0;
        QTest::addRow("unavailable video")
            << u"gOnEgOnEgOn"_s << kestrune::cause_text(kestrune::FailureCause::Unavailable) << 0;
        QTest::addRow("empty playlist")
            << u"https://www.youtube.com/playlist?list=PLempty"_s << URL_REJECTED << 0;
        // The message comes from the cause read out of yt-dlp's error line: the timed-out urlopen
        // means no connection, as "Video unavailable" means unavailable above.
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

        MainWindow window;
        window.reinit_model();
        window.show_videos({{u"Earlier"_s, watch(u"eeeeeeeeeee"_s)}});

        // Neither expected count is -1, so the comparison below also fails when the dialog
        // callback never ran or gave up waiting.
        int rows_behind_dialog = -1;
        // Counts the rows while the dialog is still open. A timeout inside leaves only this
        // lambda, not the test, and the count then stays at -1.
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
        // The same count has to hold after the dialog is closed, and again after the pause below,
        // which lets late signals arrive.
        QCOMPARE(window.model->rowCount(), rows_after);
        // Nothing more turns up later.
        QTest::qWait(200);
        QCOMPARE(dialogs.texts.size(), 1);
        QCOMPARE(window.model->rowCount(), rows_after);
    }

    // The rows come as yt-dlp finds them, with the count in the status bar;
    // the videos that cannot be had are counted at the end.
    void listing_fills_the_table_as_it_goes() {
        // The directory holds the flag file by which the test decides when the fake goes on.
        QTemporaryDir flags;
        QVERIFY(flags.isValid());
        const QString go_on = flags.filePath(u"go-on"_s);
        // The private video comes before the pause on purpose: three entries have been printed by
        // then, yet two rows and "2 videos" are expected.
        set_rules({rule(u"list=PLslow"_s, {out_step(entry(u"aaaaaaaaaaa"_s, u"One"_s)),
                                           out_step(entry(u"ppppppppppp"_s, u"[Private video]"_s)),
                                           out_step(entry(u"bbbbbbbbbbb"_s, u"Two"_s)),
                                           QJsonObject{{u"wait_for"_s, go_on}, {u"timeout"_s, 60}},
                                           out_step(entry(u"ccccccccccc"_s, u"Three"_s))})});
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/playlist?list=PLslow"_s);

        // The listing is now held at the wait_for step, so the checks that follow see a steady
        // half-way state.
        QTRY_COMPARE_WITH_TIMEOUT(window.model->rowCount(), 2, 30000);
        QCOMPARE(window.statusBar()->currentMessage(), u"Listing… 2 videos"_s);
        QVERIFY(!fetch_button(window)->isEnabled());
        QVERIFY(window.ui->stopButton->isEnabled());

        // Opening the file for writing creates it, and its existence is what the fake waits for.
        QFile flag(go_on);
        QVERIFY(flag.open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(rows(window), (VideoList{{u"One"_s, watch(u"aaaaaaaaaaa"_s)},
                                          {u"Two"_s, watch(u"bbbbbbbbbbb"_s)},
                                          {u"Three"_s, watch(u"ccccccccccc"_s)}}));
        // The one left out is the entry ppppppppppp, which never showed up in the running count.
        QCOMPARE(window.statusBar()->currentMessage(), u"1 unavailable video left out"_s);
        // Waited for on its own, so the test does not depend on both buttons changing at the same
        // moment.
        QTRY_VERIFY_WITH_TIMEOUT(!window.ui->stopButton->isEnabled(), 10000);
        QVERIFY(dialogs.texts.isEmpty());
    }

    // Each showing of a listing's rows fits the columns to the widest of the
    // rows it adds, wherever they lie in the table: a long link that comes
    // after the first rows were shown widens its column.
    void listing_fits_columns_to_later_rows() {
        QTemporaryDir flags;
        QVERIFY(flags.isValid());
        const QString go_on = flags.filePath(u"go-on"_s);
        // With 60 letters instead of 11, the link is certain to need more room than those of the
        // first rows.
        const QString long_id = u"l"_s.repeated(60);
        // Two rows come before the pause and three after it. The wide one is the middle of those
        // three, row 3 of the table, so a fit to just the first or last added row would miss it.
        set_rules({rule(u"list=PLwide"_s, {out_step(entry(u"aaaaaaaaaaa"_s, u"One"_s)),
                                           out_step(entry(u"bbbbbbbbbbb"_s, u"Two"_s)),
                                           QJsonObject{{u"wait_for"_s, go_on}, {u"timeout"_s, 60}},
                                           out_step(entry(u"ccccccccccc"_s, u"Three"_s)),
                                           out_step(entry(long_id, u"Four"_s)),
                                           out_step(entry(u"ddddddddddd"_s, u"Five"_s))})});
        MainWindow window;
        window.reinit_model();
        QTreeView *view = window.ui->treeView;
        // A narrow screen lists without links; the header's menu shows them.
        window.show_videos({});
        // Emits the signal that a right click on the header would cause, then picks the menu's
        // first action. With the link column hidden there would be no width to compare.
        if (view->isColumnHidden(2)) {
            Q_EMIT view->header()->customContextMenuRequested(QPoint(5, 5));
            auto *menu = window.findChild<QMenu *>(u"headerMenu"_s);
            QVERIFY(menu);
            menu->actions().constFirst()->trigger();
            menu->close();
        }
        fetch(window, u"https://www.youtube.com/playlist?list=PLwide"_s);
        QTRY_COMPARE_WITH_TIMEOUT(window.model->rowCount(), 2, 30000);
        // Asks isHidden() and not isVisible(), since this window is never shown and isVisible()
        // would be false for all its widgets.
        QVERIFY(!window.selectAllCheckBox->isHidden());
        QVERIFY(!view->isColumnHidden(2));
        // The width fitted to the first two rows, taken while the fake still waits.
        const int narrow = view->columnWidth(2);

        QFile flag(go_on);
        QVERIFY(flag.open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(window.model->rowCount(), 5);
        QCOMPARE(cell_text(*window.model, 3, 2), watch(long_id));
        // The width that the long cell asks for. It must exceed the earlier width first, or the
        // last comparison could hold without the column having been widened at all.
        const int wide = view->sizeHintForIndex(window.model->index(3, 2)).width();
        QVERIFY2(wide > narrow, qPrintable(u"%1 %2"_s.arg(wide).arg(narrow)));
        QCOMPARE(view->columnWidth(2), wide);
    }

    void stop_keeps_what_was_found() {
        // The hang step keeps the fake from ending by itself, so the listing can end only through
        // Stop.
        set_rules({rule(u"list=PLendless"_s, {out_step(entry(u"aaaaaaaaaaa"_s, u"One"_s)),
                                              out_step(entry(u"bbbbbbbbbbb"_s, u"Two"_s)),
                                              QJsonObject{{u"hang"_s, true}}})});
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/playlist?list=PLendless"_s);
        QTRY_COMPARE_WITH_TIMEOUT(window.model->rowCount(), 2, 30000);

        window.ui->stopButton->click();
        // Checked with no wait: the status text must be set within the click, while the thread may
        // take longer to finish.
        QCOMPARE(window.statusBar()->currentMessage(), u"Listing stopped after 2 videos"_s);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 10000);
        QVERIFY(window.get_list_thread->isFinished());
        // Gives rows or messages still under way time to arrive, so that the comparison would
        // catch them.
        QTest::qWait(200);
        QCOMPARE(window.model->videos(), (VideoList{{u"One"_s, watch(u"aaaaaaaaaaa"_s)},
                                                    {u"Two"_s, watch(u"bbbbbbbbbbb"_s)}}));
        QCOMPARE(window.model->rowCount(), 2);
        QVERIFY(dialogs.texts.isEmpty());
    }

    // Offline, the site's host is not found: the handle's page names the
    // connection, as a channel address listed by yt-dlp does, with the
    // failure under Details.
    void handle_page_offline_names_the_connection() {
        // Replaces the client that init() installed, so not even the local server is asked.
        kestrune::set_http_client(std::make_shared<NoSuchHost>());
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        // The fetch runs on: the stand-in stays until it has ended, or the
        // real client would look the host up.
        const auto real_client = qScopeGuard([] { kestrune::set_http_client(nullptr); });
        fetch(window, u"https://www.youtube.com/@someone"_s);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(dialogs.texts,
                 QStringList{kestrune::cause_text(kestrune::FailureCause::NoConnection)});
        // The exception's own text has to reach the Details unchanged, while the dialog's main
        // text names the cause.
        QCOMPARE(dialogs.details, QStringList{u"Host nosuchhost.invalid not found"_s});
    }

    void engine_missing_says_so() {
        // The environment belongs to the whole process, so the value is kept and put back for the
        // tests that follow.
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        // With PATH naming nothing but an empty directory, a lookup by program name finds nothing
        // there.
        qputenv("PATH", QFile::encodeName(empty.path()));
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/channel/UCchan"_s);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts.size(), 1, 30000);
        qputenv("PATH", path);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        // Neither yt-dlp nor the FFmpeg that the default MP4 choice needs.
        QCOMPARE(dialogs.titles, QStringList{u"Missing programs"_s});
        QVERIFY2(dialogs.texts.first().contains(u"sudo apt install yt-dlp"_s),
                 qPrintable(dialogs.texts.first()));
        QVERIFY(dialogs.texts.first().contains(u"yt-dlp.exe beside kestrune.exe"_s));
        // Nothing was started that could fail once more behind it.
        QTest::qWait(200);
        QCOMPARE(dialogs.texts.size(), 1);
    }

    // The page is read away from the GUI thread: the window goes on with
    // timers and menus, shows that it is busy, and Stop ends the fetch.
    void slow_page_keeps_the_window_responsive() {
        // The trickling server sends a little at a time, so the page is still on its way
        // throughout the checks below.
        SlowHttpServer slow(SlowHttpServer::Mode::Trickle);
        kestrune::set_http_client(std::make_shared<SiteOnLocalServer>(slow.url(QString())));
        MainWindow window;
        window.reinit_model();
        // This row has to outlive the stopped fetch, unlike the rows of a text that was rejected.
        window.show_videos({{u"Earlier"_s, watch(u"eeeeeeeeeee"_s)}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogWatcher dialogs;

        // The ticker runs on the GUI thread's event loop. If the page were read there, the click
        // would not return and no tick would be counted.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        fetch(window, u"https://www.youtube.com/@slow"_s);
        // Waits until the request has reached the server, so that the pause after it falls into
        // the reading of the page.
        QTRY_COMPARE_WITH_TIMEOUT(slow.requests(), 1, 10000);
        QTest::qWait(600);
        // A 20 ms timer can fire about 30 times in the 600 ms pause; asking for 10 leaves room for
        // a slow machine.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(slow.sent() > 0);
        QVERIFY(!fetch_button(window)->isEnabled());
        QVERIFY(window.ui->fetchBusyIndicator->isVisible());
        QVERIFY(window.ui->stopButton->isEnabled());

        // popup() returns at once, where exec() would hold the test until the menu was closed.
        window.ui->menuFile->popup(window.mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(window.ui->menuFile->isVisible());
        window.ui->menuFile->close();

        window.ui->stopButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 10000);
        QVERIFY(!window.ui->fetchBusyIndicator->isVisible());
        QVERIFY(!window.ui->stopButton->isEnabled());
        QCOMPARE(window.statusBar()->currentMessage(), u"Fetch stopped."_s);
        QCOMPARE(rows(window), (VideoList{{u"Earlier"_s, watch(u"eeeeeeeeeee"_s)}}));
        QTest::qWait(200);
        QVERIFY(dialogs.texts.isEmpty());
    }

    void page_past_its_deadline_says_so() {
        SlowHttpServer slow(SlowHttpServer::Mode::Trickle);
        // The second limit, one second, is the one the message must name: the server goes on
        // sending, so it is the time for the whole page that runs out.
        kestrune::set_http_client(std::make_shared<SiteOnLocalServer>(
            slow.url(QString()), kestrune::QtHttpClient::Limits{
                                     std::chrono::seconds(20), std::chrono::seconds(1), 16 << 20}));
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/@slow"_s);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts.size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 10000);
        QCOMPARE(
            dialogs.texts.first(),
            u"The page at this address did not arrive within 1 s; Kestrune stopped waiting."_s);
    }

    // The @quiet page leads to UCempty, whose listing succeeds without entries. For a channel that
    // is a plain status text, whereas the empty playlist among the failures ends in a dialog.
    void empty_channel_says_so_in_the_status_bar() {
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/@quiet"_s);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(window.model->rowCount(), 0);
        QCOMPARE(window.statusBar()->currentMessage(), u"No videos found at this address."_s);
        QVERIFY(dialogs.texts.isEmpty());
    }

    // The value picks the branch in the test: a key press, a dropped URL or dropped plain text.
    void enter_and_a_dropped_link_fetch_data() {
        QTest::addColumn<QString>("how");
        QTest::addRow("enter in the field") << u"enter"_s;
        QTest::addRow("link dropped") << u"url"_s;
        QTest::addRow("text dropped") << u"text"_s;
    }

    void enter_and_a_dropped_link_fetch() {
        QFETCH(QString, how);
        const QString address = u"https://www.youtube.com/channel/UCchan"_s;
        MainWindow window;
        window.reinit_model();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *edit = window.findChild<QLineEdit *>(u"chanUrlEdit"_s);
        // All the ways in must start the fetch by themselves; the fetch button is not clicked
        // here.
        if (how == u"enter"_s) {
            QTest::mouseClick(edit, Qt::LeftButton);
            edit->setText(address);
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QMimeData data;
            // The plain text has leading spaces and a second line. The field must end up with the
            // address alone, so the spaces are cut and only the first line counts.
            if (how == u"url"_s)
                data.setUrls({QUrl(address)});
            else
                data.setText(u"  "_s + address + u"\nsecond line"_s);
            // The point lies over the table, but the events are sent to the window, so it is the
            // window's own handling that is tested. The mime data must outlive both events, which
            // hold just a pointer to it.
            const QPoint at = window.ui->treeView->geometry().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &drop);
            QCOMPARE(edit->text(), address);
        }
        QVERIFY(!fetch_button(window)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(window.model->rowCount(), 2);
    }

    void rejected_fetch_after_a_successful_one_empties_the_table() {
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/channel/UCchan"_s);
        QTRY_COMPARE_WITH_TIMEOUT(window.model->rowCount(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        // Kept only to be compared below: the second fetch must use a new thread object.
        GetListThread *first = window.get_list_thread;

        // The two rows of the first fetch must go, from the cells as well as from the list behind
        // them.
        fetch(window, u"hello world"_s);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts.size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(window.model->rowCount(), 0);
        QVERIFY(window.model->videos().isEmpty());
        QVERIFY(window.get_list_thread != first);
    }

    // A fetched channel is remembered as a source; a check lists only what
    // it added since, stopping at the first video seen before (a channel
    // lists its newest first), and ticks them.
    void checking_a_source_lists_only_new_videos() {
        // Runs one channel through a first fetch, a check that finds two new videos and a check
        // that finds none. Each step builds on what the one before has recorded.
        MainWindow window;
        window.reinit_model();
        DialogWatcher dialogs;
        fetch(window, u"https://www.youtube.com/channel/UCchan"_s);
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);
        QCOMPARE(window.model->rowCount(), 2);

        // The tab is made when first shown or asked for.
        window.sources_view->build_now();
        auto *sources = window.findChild<QTreeView *>(u"sourcesView"_s);
        QVERIFY(sources);
        // Earlier fetches of this test run are sources too. The listing is
        // written on the library's thread, and the tab follows.
        const auto source_row = [&] {
            // Picks the source by the end of its tooltip, since its row depends on what earlier
            // tests fetched; -1 means that it is not listed yet.
            for (int row = 0; row < sources->model()->rowCount(); ++row) {
                if (sources->model()
                        ->index(row, 0)
                        .data(Qt::ToolTipRole)
                        .toString()
                        .endsWith(u"/channel/UCchan"_s))
                    return row;
            }
            return -1;
        };
        QTRY_VERIFY(source_row() >= 0);
        const int source = source_row();
        // Column 1 holds how many videos are known for the source: the two just listed.
        QCOMPARE(sources->model()->index(source, 1).data().toInt(), 2);

        // Two new videos on top; whatever the engine would print after the
        // first known one is never read.
        set_rules(
            {rule(u"/channel/UCchan/videos"_s, {out_step(entry(u"nnnnnnnnnn1"_s, u"New one"_s)),
                                                out_step(entry(u"nnnnnnnnnn2"_s, u"New two"_s)),
                                                out_step(entry(u"aaaaaaaaaaa"_s, u"Chan one"_s)),
                                                {{u"hang"_s, true}}})});
        // The button acts on the current row, so the source is selected again before each click.
        const auto check = [&] {
            sources->setCurrentIndex(sources->model()->index(source, 0));
            window.findChild<QPushButton *>(u"checkSourceButton"_s)->click();
        };
        check();
        // The order in the rule decides the result: two unknown entries, then aaaaaaaaaaa, known
        // from the first fetch, then a hang. The check can finish only if it stops at the known
        // entry.
        QTRY_VERIFY_WITH_TIMEOUT(window.statusBar()->currentMessage().startsWith(u"2 new videos"_s),
                                 30000);
        QCOMPARE(rows(window), (VideoList{{u"New one"_s, watch(u"nnnnnnnnnn1"_s)},
                                          {u"New two"_s, watch(u"nnnnnnnnnn2"_s)}}));
        QCOMPARE(tick_state(*window.model, 0), Qt::Checked);
        QCOMPARE(tick_state(*window.model, 1), Qt::Checked);
        // 2 known and 2 new make 4. The wait is needed because the library writes on its own
        // thread; column 2 then gives the 2 new ones.
        QTRY_COMPARE(sources->model()->index(source, 1).data().toInt(), 4);
        QCOMPARE(sources->model()->index(source, 2).data().toInt(), 2);
        // The first check must be over before the next one is started.
        QTRY_VERIFY_WITH_TIMEOUT(fetch_button(window)->isEnabled(), 30000);

        // Nothing new since.
        check();
        // The same rule is still in force, but its first entry, nnnnnnnnnn1, is now known, so the
        // check ends there and the table is left empty.
        QTRY_VERIFY_WITH_TIMEOUT(
            window.statusBar()->currentMessage().startsWith(u"No new videos"_s), 30000);
        QCOMPARE(window.model->rowCount(), 0);
        QVERIFY(dialogs.texts.isEmpty());
    }

    void closing_the_window_stops_a_running_listing() {
        // The fake writes its own process number to this file, which lets the test look for the
        // process after the window is gone.
        const QString pid_file = fake->dir() + u"/listing_pid"_s;
        set_rules(
            {rule(u"/channel/UChang/videos"_s,
                  {QJsonObject{{u"write"_s, pid_file}, {u"text"_s, u"{pid}"_s}},
                   out_step(entry(u"aaaaaaaaaaa"_s, u"One"_s)), QJsonObject{{u"hang"_s, true}}})});
        {
            // The inner block destroys the window at its end, while the listing still hangs.
            MainWindow window;
            window.reinit_model();
            fetch(window, u"https://www.youtube.com/channel/UChang"_s);
            // A file with content means that the fake has started and given its number; by then
            // the listing is surely under way.
            QTRY_VERIFY_WITH_TIMEOUT(QFile(pid_file).size() > 0, 30000);
            QVERIFY(window.get_list_thread->isRunning());
        }
        QFile file(pid_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int pid = file.readAll().toInt();
        // toInt() gives 0 for unreadable text, and kill() with 0 means the caller's own process
        // group, which always exists. The wait below would then say nothing about the fake.
        QVERIFY(pid > 0);
        // Signal 0 is not delivered; it only asks whether the process exists. The call fails once
        // the process has ended and been reaped, so a child left unreaped would keep this waiting.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 10000);
    }
};

// Supplies main() with an application object and runs the slots. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFetchFlow)
#include "tst_fetch_flow.moc"
