// Help → Tools on a machine like a fresh Debian one: an old yt-dlp on PATH
// and no JavaScript runtime. One press installs the current yt-dlp, another
// Deno, both from a release server on 127.0.0.1; the dialog and the About
// dialog then show the new versions and where they are. Cancel leaves the
// old copy in use. Set KESTRUNE_SCREENSHOT_DIR to keep pictures of the dialog.

#include "classes/mainwindow.h"
#include "classes/tools_dialog.h"
#include "fakes/local_release_server.h"
#include "platform/managed_tools.h"
#include "platform/tool_installer.h"
#include "platform/tool_inventory.h"
#include "support/programs.h"
#include "support/temporary_home.h"
#include "support/zip_archive.h"
#include "ui_about.h"
#include "ui_form.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using kestrune::ManagedTool;

namespace {

// An unreadable file gives empty data, which initTestCase turns into a skip.
QByteArray read_file(const QString &name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray sha256(const QByteArray &data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Puts up the two files an install needs, the asset and its checksum list, under the tool's
// project and tag. The checksum is taken over the full body even when the response is set to
// stall, so a stalled download is not also a wrong checksum.
void publish(LocalReleaseServer &server, ManagedTool tool,
             const LocalReleaseServer::Response &asset) {
    const kestrune::ReleaseFiles files = kestrune::release_files(tool);
    const bool yt_dlp = tool == ManagedTool::YtDlp;
    const QString project = yt_dlp ? u"yt-dlp/yt-dlp"_s : u"denoland/deno"_s;
    const QString tag = yt_dlp ? u"2026.08.19"_s : u"v2.5.6"_s;
    server.publish(project, tag, files.checksums,
                   sha256(asset.body) + "  " + files.asset.toUtf8() + '\n');
    server.publish(project, tag, files.asset, asset);
}

// Does nothing unless the variable is set. The result of saving is ignored, so a picture that
// cannot be written fails no test.
void save_picture(QWidget *widget, const QString &name) {
    const QString dir = qEnvironmentVariable("KESTRUNE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name));
}

// Ends the program when the child is missing: QVERIFY cannot be used in a function that returns a
// value, and the callers use the pointer unchecked.
template <typename T> T *child(QWidget *parent, const QString &name) {
    T *found = parent->findChild<T *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

} // namespace

class TestToolsDialog : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir bin;
    QByteArray saved_path;
    QByteArray saved_cert_file;
    QByteArray current_yt_dlp;
    std::unique_ptr<LocalReleaseServer> server;

private Q_SLOTS:
    void initTestCase() {
        // A skip here skips every test of the class, and it comes before any environment variable
        // is changed.
        if (const QString missing = LocalReleaseServer::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        current_yt_dlp = read_file(QStringLiteral(KESTRUNE_CURRENT_YT_DLP));
        if (current_yt_dlp.isEmpty())
            QSKIP("the current yt-dlp is not beside the source tree");
        server = std::make_unique<LocalReleaseServer>();
        use_temporary_home(home);
        // Moves the per-user data location into the temporary home before anything is installed
        // there or removed by init.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"data"_s)));
        // PATH holds Debian's old yt-dlp, FFmpeg and python3, and no runtime.
        write_program(bin.filePath(u"yt-dlp"_s), "#!/bin/sh\necho 2023.03.04\n");
        write_program(bin.filePath(u"ffmpeg"_s),
                      "#!/bin/sh\necho 'ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024'\n");
        // PATH is about to be replaced by this one directory, so python3 has to be linked in. The
        // small shell scripts need nothing from PATH, since /bin/sh is named in full and echo is
        // built in.
        QFile::link(u"/usr/bin/python3"_s, bin.filePath(u"python3"_s));
        saved_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));

        saved_cert_file = qgetenv("SSL_CERT_FILE");
        // OpenSSL reads its CA certificates from this file, which lets it accept the local
        // server's own certificate.
        qputenv("SSL_CERT_FILE", QFile::encodeName(server->certificate()));
        qputenv("KESTRUNE_RELEASES_BASE", server->base().toUtf8());
    }

    void cleanupTestCase() {
        qputenv("PATH", saved_path);
        qputenv("SSL_CERT_FILE", saved_cert_file);
        qunsetenv("KESTRUNE_RELEASES_BASE");
    }

    void init() {
        if (server)
            server->clear();
        // Removes what an earlier test installed; otherwise the cancel test would start with
        // 2026.08.19 instead of 2023.03.04.
        QDir(kestrune::managed_tools_directory()).removeRecursively();
    }

    void installs_yt_dlp_and_deno_with_one_press_each() {
        LocalReleaseServer::Response yt_dlp;
        yt_dlp.body = current_yt_dlp;
        publish(*server, ManagedTool::YtDlp, yt_dlp);
        LocalReleaseServer::Response deno;
        // Deno is served as a zip archive holding the program, while yt-dlp above is served as the
        // bare file, so the two presses cover both kinds of asset.
        deno.body = zip_holding("deno", fake_deno_script());
        publish(*server, ManagedTool::Deno, deno);

        MainWindow window;
        window.reinit_model();
        window.show();
        // This call returns with the dialog still open, so the test can drive it directly, without
        // the timer that the modal About dialog needs below.
        window.ui->actionTools->trigger();
        ToolsDialog *dialog = window.tools_dialog.get();
        QVERIFY(dialog && dialog->isVisible());
        auto *yt_version = child<QLabel>(dialog, u"ytDlpVersionLabel"_s);
        auto *yt_path = child<QLabel>(dialog, u"ytDlpPathLabel"_s);
        auto *runtime_version = child<QLabel>(dialog, u"runtimeVersionLabel"_s);
        auto *ffmpeg_version = child<QLabel>(dialog, u"ffmpegVersionLabel"_s);
        auto *yt_button = child<QPushButton>(dialog, u"ytDlpInstallButton"_s);
        auto *deno_button = child<QPushButton>(dialog, u"runtimeInstallButton"_s);
        auto *status = child<QLabel>(dialog, u"installStatusLabel"_s);
        auto *cancel = child<QPushButton>(dialog, u"cancelInstallButton"_s);

        // The versions arrive after the dialog is shown, so this one is waited for. The plain
        // comparisons after it rely on the other labels being filled by then.
        QTRY_COMPARE(yt_version->text(), u"2023.03.04"_s);
        QCOMPARE(yt_path->text(), QDir::toNativeSeparators(bin.filePath(u"yt-dlp"_s)));
        QCOMPARE(runtime_version->text(), u"not found"_s);
        QCOMPARE(ffmpeg_version->text(), u"5.1.6-0+deb12u1"_s);
        QCOMPARE(yt_button->text(), u"Update"_s);
        QCOMPARE(deno_button->text(), u"Install Deno"_s);
        QVERIFY(!cancel->isEnabled());
        save_picture(dialog, u"tools-before.png"_s);

        const QString managed = kestrune::managed_tools_directory();
        QTest::mouseClick(yt_button, Qt::LeftButton);
        // Checked straight after the click: both install buttons go off and Cancel comes on at
        // once, so a second install cannot be started meanwhile.
        QVERIFY(!yt_button->isEnabled() && !deno_button->isEnabled() && cancel->isEnabled());
        // The button coming back marks the end of the install but not its outcome, which the
        // status text then tells.
        QTRY_VERIFY_WITH_TIMEOUT(yt_button->isEnabled(), 30'000);
        QVERIFY2(status->text().startsWith(u"yt-dlp 2026.08.19 is installed in "_s),
                 qPrintable(status->text()));
        QTRY_COMPARE(yt_version->text(), u"2026.08.19"_s);
        // The old copy is still in bin and on PATH; the path shown proves that the managed one is
        // now preferred.
        QCOMPARE(yt_path->text(), QDir::toNativeSeparators(managed + u"/yt-dlp"_s));
        QVERIFY(!cancel->isEnabled());

        QTest::mouseClick(deno_button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(runtime_version->text(), u"deno 2.5.6"_s, 30'000);
        QCOMPARE(deno_button->text(), u"Update"_s);
        save_picture(dialog, u"tools-after.png"_s);

        // The About dialog names the same tools.
        QString about;
        // Queued before the action is triggered, because the modal dialog blocks that call until
        // OK is clicked. The text is copied out and checked afterwards, as a failed check in here
        // would leave the dialog open.
        QTimer::singleShot(0, &window, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() == window.about_dialog.get());
            QTRY_VERIFY(window.about_ui->aboutToolsLabel->text().contains(u"2026.08.19"_s));
            about = window.about_ui->aboutToolsLabel->text();
            save_picture(window.about_dialog.get(), u"about.png"_s);
            window.about_ui->aboutOkButton->click();
        });
        window.ui->actionAbout->trigger();
        QVERIFY2(about.contains(u"yt-dlp 2026.08.19\n    "_s +
                                QDir::toNativeSeparators(managed + u"/yt-dlp"_s)),
                 qPrintable(about));
        QVERIFY2(about.contains(u"deno 2.5.6\n"_s), qPrintable(about));
        QVERIFY2(about.contains(u"FFmpeg 5.1.6-0+deb12u1\n"_s), qPrintable(about));
    }

    // A runtime the engine in use refuses is shown with the reason, by the
    // engine's release.
    void refused_runtime_is_named_data() {
        // Both rows use the same Node.js 20.20.2, so the engine alone decides the reason shown.
        QTest::addColumn<bool>("current_engine");
        QTest::addColumn<QString>("shown");
        QTest::addRow("yt-dlp 2026.08.19")
            << true << u"Node.js 20.20.2: too old for this yt-dlp (needs 22)"_s;
        QTest::addRow("yt-dlp 2023.03.04")
            << false
            << u"Node.js 20.20.2: not used by this yt-dlp (needs yt-dlp 2025.11.12 or newer)"_s;
    }

    void refused_runtime_is_named() {
        QFETCH(bool, current_engine);
        QFETCH(QString, shown);
        const QString managed = kestrune::managed_tools_directory();
        // The current engine is linked into the managed directory, where it wins over the old one
        // on PATH; the other row leaves the old one in use. The directory is made anew because
        // init has removed it.
        if (current_engine) {
            QVERIFY(QDir().mkpath(managed));
            QVERIFY(QFile::link(QStringLiteral(KESTRUNE_CURRENT_ENGINE), managed + u"/yt-dlp"_s));
        }
        write_program(bin.filePath(u"node"_s), "#!/bin/sh\necho v20.20.2\n");
        const auto remove_node = qScopeGuard([&] { QFile::remove(bin.filePath(u"node"_s)); });
        // The inventory is one instance for the whole program, so it has to look again once the
        // engine and the runtime are in place.
        kestrune::ToolInventory::instance().refresh();

        ToolsDialog dialog;
        dialog.refresh();
        auto *runtime_version = child<QLabel>(&dialog, u"runtimeVersionLabel"_s);
        QTRY_COMPARE_WITH_TIMEOUT(runtime_version->text(), shown, 30'000);
    }

    void cancel_keeps_the_copy_in_use() {
        LocalReleaseServer::Response stalls;
        stalls.body = current_yt_dlp;
        stalls.stall_at = current_yt_dlp.size() / 2;
        publish(*server, ManagedTool::YtDlp, stalls);

        MainWindow window;
        window.reinit_model();
        window.showToolsDialog();
        ToolsDialog *dialog = window.tools_dialog.get();
        auto *yt_version = child<QLabel>(dialog, u"ytDlpVersionLabel"_s);
        auto *status = child<QLabel>(dialog, u"installStatusLabel"_s);
        auto *progress = child<QProgressBar>(dialog, u"installProgressBar"_s);
        QTRY_COMPARE(yt_version->text(), u"2023.03.04"_s);

        QTest::mouseClick(child<QPushButton>(dialog, u"ytDlpInstallButton"_s), Qt::LeftButton);
        // Everything that came before the pause shows, however quickly it
        // came: the server sends nothing more until the stall limit.
        QTRY_COMPARE_WITH_TIMEOUT(progress->value(), int(stalls.stall_at / 1024), 30'000);
        QCOMPARE(progress->maximum(), int(current_yt_dlp.size() / 1024));
        QTest::mouseClick(child<QPushButton>(dialog, u"cancelInstallButton"_s), Qt::LeftButton);
        QTRY_COMPARE(status->text(), u"Cancelled."_s);
        save_picture(dialog, u"tools-cancelled.png"_s);
        QVERIFY(!QFile::exists(kestrune::managed_tools_directory() + u"/yt-dlp"_s));
        dialog->refresh();
        QTest::qWait(500);
        QCOMPARE(yt_version->text(), u"2023.03.04"_s);
    }
};

QTEST_MAIN(TestToolsDialog)
#include "tst_tools_dialog.moc"
