// Titles come from the site, links can be edited in their cells and the proxy
// server is free text. Whatever they hold, a download ends with a file named
// after the sanitised title or with a readable failure in its row, and the
// fake yt-dlp's argument log shows that none of them reached it as an option.

#include "classes/download_thread.h"
#include "classes/mainwindow.h"
#include "classes/naming.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "platform/media_engine.h"
#include "support/settings_records.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The first-start record with a SOCKS5 proxy on the given server.
SettingsRecord settings_with_proxy(const QString &directory, const QString &proxy_server) {
    SettingsRecord record = settings_for(directory);
    record["proxy_server_type"] = "socks5";
    record["proxy_server_addr"] = proxy_server.toStdString();
    record["proxy_server_port"] = "1080";
    return record;
}

// What real yt-dlp answers for an address that is no address; any other
// address downloads at once into the file the output template names.
QJsonObject scenario() {
    const QJsonObject refuse{
        {u"address_regex"_s, u"^(-|$)"_s},
        {u"steps"_s, QJsonArray{err_step(u"ERROR: '{address}' is not a valid URL"_s)}},
        {u"exit"_s, 1}};
    const QJsonObject download{{u"steps"_s, QJsonArray{QJsonObject{{u"write"_s, u"{output}"_s},
                                                                   {u"text"_s, u"media"_s}}}}};
    return {{u"rules"_s, QJsonArray{refuse}}, {u"default"_s, download}};
}

// Every argument before "--" is one of the options the program passes, or
// the value right after one that takes a value; exactly one address follows.
QString misplaced_argument(const QStringList &call) {
    static const QSet<QString> flags{u"--newline"_s, u"--progress"_s, u"--no-playlist"_s, u"-x"_s};
    static const QSet<QString> with_value{u"--progress-template"_s,
                                          u"-f"_s,
                                          u"-S"_s,
                                          u"--merge-output-format"_s,
                                          u"--remux-video"_s,
                                          u"--recode-video"_s,
                                          u"--audio-format"_s,
                                          u"--audio-quality"_s,
                                          u"--config-locations"_s,
                                          u"-o"_s,
                                          u"--paths"_s};
    qsizetype i = 0;
    for (; i < call.size() && call.at(i) != u"--"; ++i) {
        if (flags.contains(call.at(i)))
            continue;
        if (!with_value.contains(call.at(i)) || i + 1 >= call.size())
            return call.at(i);
        ++i;
    }
    if (i + 2 != call.size())
        return u"<%1 addresses>"_s.arg(call.size() - i - 1);
    return {};
}

QString value_of(const QStringList &call, const QString &option) {
    const qsizetype at = call.indexOf(option);
    return at >= 0 && at + 1 < call.size() ? call.at(at + 1) : QString();
}

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<FakeYtDlp> fake;

    // Lists one video, downloads it and waits until its row shows how the
    // download ended.
    static void download(MainWindow &window, const VideoEntry &video, const QString &edited_link) {
        window.reinit_model();
        window.show_videos({{video.title, edited_link.isNull() ? video.link : edited_link}});
        set_tick(*window.model, 0, Qt::Checked);
        window.dl_vids();
        QCOMPARE(window.download_thread_count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(window.downloads_idle(), 60'000);
        // The row's last word arrives through the queued signals.
        QTRY_VERIFY_WITH_TIMEOUT(!cell_text(*window.model, 0, 3).isEmpty(), 30'000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        fake = std::make_unique<FakeYtDlp>();
    }

    void init() { fake->set_scenario(scenario()); }

    // Controls, NUL included, and the characters that turn text around are
    // left out of the name.
    void titles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::addRow("template field") << u"%(id)s"_s << u"%(id)s.mp4"_s;
        QTest::addRow("percent signs") << u"100 % and %%"_s << u"100_%_and_%%.mp4"_s;
        QTest::addRow("parent directory") << u"../x"_s << u"..x.mp4"_s;
        QTest::addRow("leading dash") << u"-x"_s << u"-x.mp4"_s;
        QTest::addRow("option-like") << u"--exec=touch pwned"_s << u"--exec=touch_pwned.mp4"_s;
        QTest::addRow("reserved device name") << u"con"_s << u"con_.mp4"_s;
        QTest::addRow("reserved after removal") << u"N:U:L"_s << u"NUL_.mp4"_s;
        QTest::addRow("300 characters")
            << QString(300, u'a') << QString(255 - kestrune::NAME_SUFFIX_RESERVE, u'a') + u".mp4"_s;
        QTest::addRow("only removed characters") << u"?*:|<>"_s << u".mp4"_s;
        QTest::addRow("control characters")
            << u"a\u0001b\u001bc\td"_s << u"abcd.mp4"_s;
        QTest::addRow("right-to-left override")
            << u"\u202Egnp.exe \u200Fmark"_s << u"gnp.exe_mark.mp4"_s;
        QTest::addRow("NUL") << u"ab"_s + QChar(0) + u"cd"_s << u"abcd.mp4"_s;
    }

    void titles() {
        QFETCH(QString, title);
        QFETCH(QString, file);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        SettingsManager::instance().set_settings(settings_for(out.path()));

        MainWindow window;
        download(window, {title, u"https://www.youtube.com/watch?v=aqz-KE-bpKQ"_s}, {});
        if (QTest::currentTestFailed())
            return;
        QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        // A finished video also has its line in the folder's archive.
        const bool archived = files.removeAll(u"archive.txt"_s) == 1;
        const QModelIndex progress = window.model->index(0, 3);
        QCOMPARE(files, QStringList{file});
        QVERIFY(archived);
        QCOMPARE(progress.data().toString(), u"Complete"_s);
        const QList<QStringList> calls = fake->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(misplaced_argument(calls.first()), QString());
    }

    void edited_links_data() {
        QTest::addColumn<QString>("link");
        QTest::addRow("exec option") << u"--exec=touch %1/pwned"_s;
        QTest::addRow("output option") << u"-o/tmp/x"_s;
        QTest::addRow("short option with value") << u"-o"_s;
        QTest::addRow("empty") << u""_s;
    }

    void edited_links() {
        QFETCH(QString, link);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        if (link.contains(u"%1"_s))
            link = link.arg(out.path());
        SettingsManager::instance().set_settings(settings_for(out.path()));

        MainWindow window;
        download(window, {u"A title"_s, u"aqz-KE-bpKQ"_s}, link);
        if (QTest::currentTestFailed())
            return;
        const QList<QStringList> calls = fake->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(misplaced_argument(calls.first()), QString());
        QCOMPARE(calls.first().constLast(), link);
        QCOMPARE(value_of(calls.first(), u"-o"_s),
                 kestrune::output_template(kestrune::staging_name(u"A_title"_s)));

        const QModelIndex progress = window.model->index(0, 3);
        QCOMPARE(progress.data().toString(), u"Failed"_s);
        QCOMPARE(progress.data(Qt::ToolTipRole).toString(),
                 u"'%1' is not a valid URL."_s.arg(link));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // yt-dlp may end with status 0 and leave no finished file (a file
    // removed under it, an extractor that quietly skipped the video): the row
    // fails with a reason instead of staying blank.
    void success_without_a_file_fails_the_row_data() {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addRow("nothing written") << QJsonArray{};
        QTest::addRow("only a .part file")
            << QJsonArray{QJsonObject{{u"write"_s, u"{output}.part"_s}, {u"text"_s, u"x"_s}}};
    }

    void success_without_a_file_fails_the_row() {
        QFETCH(QJsonArray, steps);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        SettingsManager::instance().set_settings(settings_for(out.path()));
        fake->set_scenario({{u"default"_s, QJsonObject{{u"steps"_s, steps}}}});

        MainWindow window;
        download(window, {u"A title"_s, u"aqz-KE-bpKQ"_s}, {});
        if (QTest::currentTestFailed())
            return;
        const QModelIndex progress = window.model->index(0, 3);
        QCOMPARE(progress.data().toString(), u"Failed"_s);
        QVERIFY2(progress.data(Qt::ToolTipRole).toString().contains(u"no finished file"_s),
                 qPrintable(progress.data(Qt::ToolTipRole).toString()));
    }

    void proxy_servers_data() {
        QTest::addColumn<QString>("server");
        QTest::addRow("spaces") << u"proxy host name"_s;
        QTest::addRow("user and host") << u"user:secret@127.0.0.1"_s;
        QTest::addRow("spaces around @") << u" user @ host "_s;
        QTest::addRow("leading dash") << u"-o/tmp/x"_s;
    }

    void proxy_servers() {
        QFETCH(QString, server);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        SettingsManager::instance().set_settings(settings_with_proxy(out.path(), server));

        MainWindow window;
        download(window, {u"A title"_s, u"aqz-KE-bpKQ"_s}, {});
        if (QTest::currentTestFailed())
            return;
        const QList<QStringList> calls = fake->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(misplaced_argument(calls.first()), QString());
        // The proxy reaches the engine on its standard input, never in its
        // argument list, where every local user could read a password.
        QCOMPARE(value_of(calls.first(), u"--config-locations"_s), u"-"_s);
        QVERIFY(!calls.first().join(u' ').contains(server.trimmed()));
        const QList<QStringList> private_options = fake->stdin_options();
        QCOMPARE(private_options.size(), 1);
        QCOMPARE(private_options.first(),
                 (QStringList{u"--proxy"_s, u"socks5://%1:1080"_s.arg(server)}));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"A_title.mp4"_s, u"archive.txt"_s}));
        QCOMPARE(cell_text(*window.model, 0, 3), u"Complete"_s);
    }
};

QTEST_MAIN(TestHostileInput)
#include "tst_hostile_input.moc"
