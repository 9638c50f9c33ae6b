// Installing and updating yt-dlp and Deno from a release server of the
// test's own (HTTPS on 127.0.0.1, laid out and redirecting like the real
// one). The current yt-dlp release is the real 2026.08.19 zip application;
// Deno is a zip holding a small script that answers like Deno. Whatever goes
// wrong, the copy installed before still runs and the reason is readable.

#include "fakes/local_release_server.h"
#include "platform/managed_tools.h"
#include "platform/tool_installer.h"
#include "support/file_size_cap.h"
#include "support/peak_memory.h"
#include "support/programs.h"
#include "support/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;
using kestrune::ManagedTool;

Q_DECLARE_METATYPE(kestrune::ManagedTool)

namespace {

const QString CURRENT_YT_DLP = QStringLiteral(KESTRUNE_CURRENT_YT_DLP);
const QByteArray DENO_SCRIPT = fake_deno_script();

QByteArray read_file(const QString &name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray sha256(const QByteArray &data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// The first line a program prints for --version, or why it did not run.
QString version_of(const QString &program) {
    QProcess process;
    process.start(program, {u"--version"_s});
    if (!process.waitForFinished(30'000))
        return u"did not run: "_s + process.errorString();
    return QString::fromUtf8(process.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// A directory that not even root can write in while it lives: chmod for a
// user, the immutable attribute for root (who ignores the mode bits).
class Unwritable {
public:
    explicit Unwritable(QString dir)
        : dir_(std::move(dir)) {
        if (geteuid() == 0)
            ok_ = QProcess::execute(u"chattr"_s, {u"+i"_s, dir_}) == 0;
        else
            ok_ = QFile::setPermissions(dir_, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~Unwritable() {
        if (geteuid() == 0)
            QProcess::execute(u"chattr"_s, {u"-i"_s, dir_});
        else
            QFile::setPermissions(dir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Unwritable(const Unwritable &) = delete;
    Unwritable &operator=(const Unwritable &) = delete;
    bool ok() const { return ok_; }

private:
    QString dir_;
    bool ok_ = false;
};

// How a hostile or broken release server misbehaves.
enum class Flood {
    EndlessChecksums, // a checksum file without end
    EndlessAsset,     // an asset without end or length
    OversizedAsset,   // an asset that says it is larger than any release
    ZipBomb,          // an archive whose program unpacks far larger
};

enum class Fault {
    None,
    WrongChecksum,
    CutShort,
    Missing,
    Stalls,
    Unwritable,
    Cancelled,
    EmptyZip,
    RedirectToHttp,  // the mirror sends the download on to plain HTTP
    RedirectToFile,  // ... to a file of this machine
    EndlessRedirects // ... to itself, again and again
};

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Flood)

class TestToolInstaller : public QObject {
    Q_OBJECT

    QByteArray current_yt_dlp;
    QByteArray saved_cert_file;
    std::unique_ptr<LocalReleaseServer> server;

    // Serves the tool's newest release, spoilt as the fault says.
    static void publish(LocalReleaseServer &server, ManagedTool tool, const QByteArray &content,
                        Fault fault) {
        const kestrune::ReleaseFiles files = kestrune::release_files(tool);
        const QString project =
            tool == ManagedTool::YtDlp ? u"yt-dlp/yt-dlp"_s : u"denoland/deno"_s;
        const QString tag = tool == ManagedTool::YtDlp ? u"2026.08.19"_s : u"v2.5.6"_s;
        LocalReleaseServer::Response asset;
        asset.body = content;
        const QByteArray sum =
            fault == Fault::WrongChecksum ? sha256("something else") : sha256(content);
        QByteArray checksums = sum + "  " + files.asset.toUtf8() + '\n';
        if (tool == ManagedTool::YtDlp) {
            // The real list names every asset of the release.
            checksums = sha256("zip") + "  yt-dlp\n" + checksums + sha256("exe") + "  yt-dlp.exe\n";
        }
        switch (fault) {
        case Fault::CutShort:
            asset.cut_at = content.size() / 2;
            break;
        case Fault::Stalls:
        case Fault::Cancelled:
            asset.stall_at = content.size() / 2;
            break;
        case Fault::Missing:
            asset.status = 404;
            asset.reason = "Not Found";
            asset.body = "Not Found";
            break;
        default:
            break;
        }
        server.publish(project, tag, files.checksums, checksums);
        server.publish(project, tag, files.asset, asset);

        const QString mirror = u"/mirror/"_s + tag + u'/' + files.asset;
        LocalReleaseServer::Response onward;
        onward.status = 302;
        onward.reason = "Found";
        switch (fault) {
        case Fault::RedirectToHttp:
            onward.location = "http://127.0.0.1:1" + mirror.toUtf8();
            break;
        case Fault::RedirectToFile:
            onward.location = "file:///etc/passwd";
            break;
        case Fault::EndlessRedirects:
            onward.location = server.base().toUtf8() + mirror.toUtf8();
            break;
        default:
            return;
        }
        server.set_response(mirror, onward);
    }

private Q_SLOTS:
    void initTestCase() {
        if (const QString missing = LocalReleaseServer::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        if (kestrune::release_files(ManagedTool::YtDlp).asset.isEmpty())
            QSKIP("no official builds for this system");
        current_yt_dlp = read_file(CURRENT_YT_DLP);
        if (current_yt_dlp.isEmpty())
            QSKIP(qPrintable(u"the current yt-dlp is not at "_s + CURRENT_YT_DLP));
        saved_cert_file = qgetenv("SSL_CERT_FILE");
        server = std::make_unique<LocalReleaseServer>();
        qputenv("SSL_CERT_FILE", QFile::encodeName(server->certificate()));
        qputenv("KESTRUNE_RELEASES_BASE", server->base().toUtf8());
    }

    void cleanupTestCase() {
        qputenv("SSL_CERT_FILE", saved_cert_file);
        qunsetenv("KESTRUNE_RELEASES_BASE");
    }

    void init() {
        if (server)
            server->clear();
    }

    void installs_only_a_verified_release_data() {
        QTest::addColumn<ManagedTool>("tool");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");

        const auto yt = ManagedTool::YtDlp;
        const auto deno = ManagedTool::Deno;
        QTest::addRow("yt-dlp from nothing") << yt << false << Fault::None << QString();
        QTest::addRow("yt-dlp update from old") << yt << true << Fault::None << QString();
        QTest::addRow("Deno from nothing") << deno << false << Fault::None << QString();
        QTest::addRow("Deno update from old") << deno << true << Fault::None << QString();
        QTest::addRow("checksum mismatch")
            << yt << true << Fault::WrongChecksum << u"does not match the release's SHA-256"_s;
        QTest::addRow("Deno checksum mismatch")
            << deno << true << Fault::WrongChecksum << u"does not match the release's SHA-256"_s;
        QTest::addRow("truncated body")
            << yt << true << Fault::CutShort << kestrune::release_files(yt).asset;
        QTest::addRow("HTTP 404") << yt << true << Fault::Missing
                                  << u"answered \"404 Not Found\""_s;
        QTest::addRow("stalled server") << yt << true << Fault::Stalls << u"sent nothing for 1 s"_s;
        QTest::addRow("unwritable directory")
            << yt << true << Fault::Unwritable << u"Cannot write in the folder"_s;
        QTest::addRow("cancel halfway") << yt << true << Fault::Cancelled << u"Cancelled."_s;
        QTest::addRow("zip without the program")
            << deno << true << Fault::EmptyZip << u"the archive holds no deno"_s;
        QTest::addRow("redirect to plain HTTP")
            << yt << true << Fault::RedirectToHttp
            << u"on to http://127.0.0.1:1/mirror/2026.08.19/"_s +
                   kestrune::release_files(yt).asset + u", which is not a secure web address"_s;
        QTest::addRow("redirect to a local file")
            << yt << true << Fault::RedirectToFile
            << u"on to file:///etc/passwd, which is not a secure web address"_s;
        QTest::addRow("endless redirects")
            << yt << true << Fault::EndlessRedirects << u"on more than 10 times"_s;
    }

    void installs_only_a_verified_release() {
        QFETCH(ManagedTool, tool);
        QFETCH(bool, previous);
        QFETCH(Fault, fault);
        QFETCH(QString, reason);

        const bool yt_dlp = tool == ManagedTool::YtDlp;
        const QByteArray content =
            !yt_dlp ? zip_holding(fault == Fault::EmptyZip ? "README.md" : "deno", DENO_SCRIPT)
                    : current_yt_dlp;
        publish(*server, tool, content, fault);

        QTemporaryDir dir;
        const QString target = dir.filePath(kestrune::installed_tool_name(tool));
        const QString old_version = yt_dlp ? u"2023.03.04"_s : u"deno 1.46.3"_s;
        if (previous)
            write_program(target, "#!/bin/sh\necho '" + old_version.toUtf8() + "'\n");

        kestrune::ToolInstaller installer(dir.path());
        installer.set_stall_limit(std::chrono::seconds(1));
        QSignalSpy installed(&installer, &kestrune::ToolInstaller::installed);
        QSignalSpy failed(&installer, &kestrune::ToolInstaller::failed);
        if (fault == Fault::Cancelled) {
            connect(&installer, &kestrune::ToolInstaller::progressChanged, &installer,
                    [&installer](qint64 received) {
                        if (received > 0)
                            installer.cancel();
                    });
        }
        {
            std::unique_ptr<Unwritable> locked;
            if (fault == Fault::Unwritable) {
                locked = std::make_unique<Unwritable>(dir.path());
                if (!locked->ok())
                    QSKIP("cannot make a directory unwritable here");
            }
            installer.install(tool);
            QTRY_COMPARE_WITH_TIMEOUT(installed.size() + failed.size(), 1, 60'000);
        }
        QVERIFY(!installer.busy());

        if (reason.isEmpty()) {
            QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
            QCOMPARE(installed.first().at(1).toString(), target);
            QCOMPARE(installed.first().at(2).toString(), yt_dlp ? u"2026.08.19"_s : u"v2.5.6"_s);
            QCOMPARE(version_of(target),
                     yt_dlp ? u"2026.08.19"_s
                            : u"deno 2.5.6 (stable, release, x86_64-unknown-linux-gnu)"_s);
            // The asset and its checksum came from the same tagged release.
            for (const QString &path : server->requests()) {
                QVERIFY2(!path.contains(u"/latest/"_s) || path.endsWith(u"sum"_s) ||
                             path.endsWith(u"SUMS"_s),
                         qPrintable(path));
            }
        } else {
            QVERIFY(installed.isEmpty());
            const QString text = failed.first().at(1).toString();
            QVERIFY2(text.contains(reason), qPrintable(text));
            QVERIFY2(text.endsWith(u"The copy already installed was left as it was."_s),
                     qPrintable(text));
            QCOMPARE(version_of(target), old_version);
        }
        // Nothing half-written stays behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{kestrune::installed_tool_name(tool)});
    }

    // Whatever the server sends, the installer holds little of it in
    // memory, stops at a stated size, and leaves the installed copy and no
    // temporary file.
    void a_flood_is_cut_at_a_stated_size_data() {
        QTest::addColumn<Flood>("flood");
        QTest::addColumn<QString>("reason");
        QTest::addRow("endless checksum file")
            << Flood::EndlessChecksums << u"SHA2-256SUMS is larger than 1.0 MB"_s;
        QTest::addRow("endless asset") << Flood::EndlessAsset << u"sent more than 8.0 MB"_s;
        QTest::addRow("oversized asset") << Flood::OversizedAsset << u"sent more than 8.0 MB"_s;
        QTest::addRow("zip bomb") << Flood::ZipBomb << u"would unpack to more than 8.0 MB"_s;
    }

    void a_flood_is_cut_at_a_stated_size() {
        QFETCH(Flood, flood);
        QFETCH(QString, reason);
        constexpr qint64 limit = 8 << 20;
        const ManagedTool tool = flood == Flood::ZipBomb ? ManagedTool::Deno : ManagedTool::YtDlp;
        const kestrune::ReleaseFiles files = kestrune::release_files(tool);
        const QString project =
            tool == ManagedTool::YtDlp ? u"yt-dlp/yt-dlp"_s : u"denoland/deno"_s;
        LocalReleaseServer::Response asset;
        asset.body = flood == Flood::ZipBomb ? zip_holding("deno", QByteArray(32 << 20, '\0'))
                                             : current_yt_dlp;
        if (flood == Flood::OversizedAsset)
            asset.body = QByteArray(limit + 1, 'x');
        asset.endless = flood == Flood::EndlessAsset;
        LocalReleaseServer::Response checksums;
        checksums.body = sha256(asset.body) + "  " + files.asset.toUtf8() + '\n';
        checksums.endless = flood == Flood::EndlessChecksums;
        server->publish(project, u"v9"_s, files.checksums, checksums);
        server->publish(project, u"v9"_s, files.asset, asset);

        QTemporaryDir dir;
        const QString target = dir.filePath(kestrune::installed_tool_name(tool));
        write_program(target, "#!/bin/sh\necho 'old copy'\n");
        kestrune::ToolInstaller installer(dir.path());
        installer.set_asset_limit(limit);
        installer.set_unpacked_limit(limit);
        QSignalSpy installed(&installer, &kestrune::ToolInstaller::installed);
        QSignalSpy failed(&installer, &kestrune::ToolInstaller::failed);
        const qint64 sent_before = server->endless_sent();
        const qint64 memory_before = peak_memory_kib();
        const qint64 heap_before = live_heap_bytes();
        qint64 heap_peak = heap_before;
        QTimer sample;
        connect(&sample, &QTimer::timeout, &sample,
                [&heap_peak] { heap_peak = std::max(heap_peak, live_heap_bytes()); });
        sample.start(2);
        installer.install(tool);
        QTRY_COMPARE_WITH_TIMEOUT(installed.size() + failed.size(), 1, 120'000);
        sample.stop();

        QVERIFY(installed.isEmpty());
        const QString text = failed.first().at(1).toString();
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY2(text.endsWith(u"The copy already installed was left as it was."_s),
                 qPrintable(text));
        QCOMPARE(version_of(target), u"old copy"_s);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{kestrune::installed_tool_name(tool)});
        // The server could send no more than the cap and what the sockets
        // and the reply's small buffer hold.
        const qint64 sent = server->endless_sent() - sent_before;
        QVERIFY2(sent < limit + (16 << 20), qPrintable(QString::number(sent)));
        const qint64 growth_kib = peak_memory_kib() - memory_before;
        const qint64 held_kib = (heap_peak - heap_before) / 1024;
        qInfo("peak resident memory grew by %lld KiB, live heap by %lld KiB; %lld bytes sent "
              "without end",
              growth_kib, held_kib, sent);
        // The whole flood is never held: what is live at any moment stays
        // under the cap. (The in-process server holds an oversized body in
        // its socket as it sends it; that row is cut at its headers. On a
        // busy machine the server's own send buffers, which count here too,
        // run a few MiB ahead of the reader.)
        if (heap_before >= 0 && flood != Flood::OversizedAsset)
            QVERIFY2(held_kib < limit / 1024, qPrintable(QString::number(held_kib)));
    }

    void a_full_disk_is_named_as_such() {
        // The system's own full device: what the user sees names the cause.
        QFile full(u"/dev/full"_s);
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full here");
        errno = 0;
        QCOMPARE(full.write("x", 1), qint64(-1));
        const QString text =
            kestrune::write_failure_text(u"/tools/.yt-dlp-1.download"_s, errno, full.errorString());
        QCOMPARE(text, u"The disk is full: /tools/.yt-dlp-1.download could not be written."_s);

        // A limit on file size, through the whole installer.
        publish(*server, ManagedTool::YtDlp, current_yt_dlp, Fault::None);
        QTemporaryDir dir;
        const QString target = dir.filePath(kestrune::installed_tool_name(ManagedTool::YtDlp));
        write_program(target, "#!/bin/sh\necho 'old copy'\n");
        kestrune::ToolInstaller installer(dir.path());
        QSignalSpy failed(&installer, &kestrune::ToolInstaller::failed);
        {
            FileSizeCap cap(256 * 1024);
            if (!cap.active())
                QSKIP("cannot cap the file size here");
            installer.install(ManagedTool::YtDlp);
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 60'000);
        }
        const QString reason = failed.first().at(1).toString();
        QVERIFY2(reason.contains(u"could not be written"_s), qPrintable(reason));
        QVERIFY2(!reason.contains(u"Unknown error"_s), qPrintable(reason));
        QCOMPARE(version_of(target), u"old copy"_s);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{kestrune::installed_tool_name(ManagedTool::YtDlp)});
    }

    // A program that ended while it installed leaves its temporary files;
    // the next start removes them and nothing else.
    void leftovers_go_at_the_next_start() {
        QTemporaryDir dir;
        const QStringList leftovers{u".yt-dlp-a1B2c3.download"_s, u".yt-dlp-a1B2c3.part"_s,
                                    u".deno-Zz9yX8.download"_s, u".deno-Zz9yX8.part"_s,
                                    u"yt-dlp.old"_s};
        const QStringList kept{u"deno"_s, u"notes.part"_s, u"yt-dlp"_s};
        for (const QString &name : leftovers + kept)
            write_program(dir.filePath(name), "x");
        kestrune::remove_replaced_tools(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), kept);
    }
};

QTEST_GUILESS_MAIN(TestToolInstaller)
#include "tst_tool_installer.moc"
