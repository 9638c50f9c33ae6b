// What the window tells at start-up about yt-dlp and the JavaScript runtime,
// and what a failed download then says. PATH is a directory of the test's
// own making with the fake yt-dlp answering as the row's release, a
// stand-in Node.js of the row's version, and python3 for the fake.

#include "classes/download_thread.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "fakes/fake_ytdlp.h"
#include "platform/tool_inventory.h"
#include "support/settings_records.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestToolNotice : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir bin;
    std::unique_ptr<FakeYtDlp> fake;
    QByteArray saved_path;

    // PATH holds python3, the fake engine when asked for, and a Node.js
    // printing the version when one is given.
    void lay_out_path(const QString &engine_version, const QString &node_version) {
        QDir dir(bin.path());
        for (const QString &name : dir.entryList(QDir::Files | QDir::System))
            QFile::remove(dir.filePath(name));
        QFile::link(u"/usr/bin/python3"_s, dir.filePath(u"python3"_s));
        if (!engine_version.isEmpty()) {
            QFile::link(QStringLiteral(KESTRUNE_FAKES_DIR) + u"/yt-dlp"_s,
                        dir.filePath(u"yt-dlp"_s));
            qputenv("KESTRUNE_FAKE_VERSION", engine_version.toUtf8());
        }
        if (!node_version.isEmpty()) {
            QFile node(dir.filePath(u"node"_s));
            QVERIFY(node.open(QIODevice::WriteOnly));
            node.write("#!/bin/sh\necho " + node_version.toUtf8() + "\n");
            node.close();
            QVERIFY(node.setPermissions(node.permissions() | QFile::ExeOwner));
        }
        qputenv("PATH", QFile::encodeName(bin.path()));
        kestrune::ToolInventory::instance().refresh();
    }

    static QString notice_text(const MainWindow &window) {
        if (!window.tool_notice_bar || window.tool_notice_bar->isHidden())
            return {};
        return window.tool_notice_bar->findChild<QLabel *>(u"toolNoticeLabel"_s)->text();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid() && bin.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
        fake = std::make_unique<FakeYtDlp>();
        saved_path = qgetenv("PATH");
        // A day within 90 days of the 2026.08.19 release.
        kestrune::ToolInventory::instance().set_today(QDate(2026, 9, 1));
    }

    void cleanup() {
        qputenv("PATH", saved_path);
        qunsetenv("KESTRUNE_FAKE_VERSION");
        kestrune::ToolInventory::instance().refresh();
    }

    void notice_at_start_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("says"); // part of the sentence; empty: no notice
        QTest::addColumn<QString>("action");

        QTest::addRow("Debian's yt-dlp")
            << u"2023.03.04"_s << u"v20.11.1"_s << u"yt-dlp 2023.03.04 is more than 90 days old"_s
            << u"Update…"_s;
        QTest::addRow("Debian's yt-dlp, no runtime")
            << u"2023.03.04"_s << QString() << u"no JavaScript runtime was found"_s << u"Update…"_s;
        QTest::addRow("current yt-dlp, Node.js 22")
            << u"2026.08.19"_s << u"v22.12.0"_s << QString() << QString();
        // Node.js 20 was enough until yt-dlp 2026.06.09.
        QTest::addRow("current yt-dlp, Node.js 20")
            << u"2026.08.19"_s << u"v20.11.1"_s
            << u"The JavaScript runtime Node.js 20.11.1 is too old for this yt-dlp (needs 22)"_s
            << u"Install…"_s;
        QTest::addRow("2026.06.08, Node.js 20")
            << u"2026.06.08"_s << u"v20.11.1"_s << QString() << QString();
        QTest::addRow("current yt-dlp, no runtime")
            << u"2026.08.19"_s << QString()
            << u"No usable JavaScript runtime was found, which yt-dlp needs for YouTube (Deno, or "
               "Node.js 22 or newer)."_s
            << u"Install…"_s;
        QTest::addRow("no yt-dlp")
            << QString() << u"v20.11.1"_s << u"yt-dlp was not found"_s << u"Install…"_s;
    }

    void notice_at_start() {
        QFETCH(QString, engine);
        QFETCH(QString, node);
        QFETCH(QString, says);
        QFETCH(QString, action);
        lay_out_path(engine, node);

        MainWindow window;
        window.show();
        window.start_tool_check();
        QTRY_VERIFY_WITH_TIMEOUT(window.tool_check->isFinished(), 60'000);
        // The answer was queued before the thread ended.
        QCoreApplication::processEvents();
        if (says.isEmpty()) {
            QCOMPARE(notice_text(window), QString());
            return;
        }
        QVERIFY2(notice_text(window).contains(says), qPrintable(notice_text(window)));
        const auto *button =
            window.tool_notice_bar->findChild<QPushButton *>(u"toolNoticeButton"_s);
        QCOMPARE(button->text(), action);
        QVERIFY(button->isVisible());
        // Above the list, once the layout has made room for it.
        QTRY_VERIFY(window.tool_notice_bar->geometry().bottom() <=
                    window.findChild<QWidget *>(u"mainTabs"_s)->geometry().top());
    }
};

QTEST_MAIN(TestToolNotice)
#include "tst_tool_notice.moc"
