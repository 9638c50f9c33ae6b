// The pure parts of installing a tool: which release files fit which system,
// reading a checksum file, and putting a new program in place of an old one
// both the POSIX way and the way Windows needs for a running .exe.

#include "platform/tool_installer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::ManagedTool;
using kestrune::ReleaseFiles;
using kestrune::Replacement;

// The data tables below have columns of this type; addColumn and QFETCH carry values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(kestrune::ManagedTool)
Q_DECLARE_METATYPE(kestrune::Replacement)

namespace {

// Stand for SHA-256 digests: 32 bytes written in hex make 64 characters. In the checksum rows B
// belongs to the asset asked for and A to other lines, so a result of A means the wrong line was
// read.
const QByteArray A = QByteArray(64, 'a');
const QByteArray B = QByteArray(64, 'b');

// A missing file and an empty one both give an empty array, so the tests compare with non-empty
// content, which fails in either case.
QByteArray read_file(const QString &name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY by default records the failure and returns from this helper, not from the test
// that called it. The file is flushed and closed when it goes out of scope.
void write_file(const QString &name, const QByteArray &content) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Slots ending in _data fill a table, and Qt Test runs the slot of the same name once per row. The
// install tests each work in a temporary directory of their own, so rows share no files.
class TestToolRelease : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void picks_the_build_for_the_system_data() {
        QTest::addColumn<ManagedTool>("tool");
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QString>("cpu");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("checksums");

        const auto yt = ManagedTool::YtDlp;
        const auto deno = ManagedTool::Deno;
        QTest::addRow("yt-dlp, Linux x86-64")
            << yt << u"linux"_s << u"x86_64"_s << u"yt-dlp_linux"_s << u"SHA2-256SUMS"_s;
        QTest::addRow("yt-dlp, Linux ARM64")
            << yt << u"linux"_s << u"arm64"_s << u"yt-dlp_linux_aarch64"_s << u"SHA2-256SUMS"_s;
        QTest::addRow("yt-dlp, Windows")
            << yt << u"winnt"_s << u"x86_64"_s << u"yt-dlp.exe"_s << u"SHA2-256SUMS"_s;
        QTest::addRow("yt-dlp, macOS ARM64")
            << yt << u"darwin"_s << u"arm64"_s << u"yt-dlp_macos"_s << u"SHA2-256SUMS"_s;
        // Two empty names mean that there is no build for this system.
        QTest::addRow("yt-dlp, Linux 32-bit")
            << yt << u"linux"_s << u"i386"_s << QString() << QString();
        QTest::addRow("Deno, Linux x86-64")
            << deno << u"linux"_s << u"x86_64"_s << u"deno-x86_64-unknown-linux-gnu.zip"_s
            << u"deno-x86_64-unknown-linux-gnu.zip.sha256sum"_s;
        QTest::addRow("Deno, Linux ARM64")
            << deno << u"linux"_s << u"arm64"_s << u"deno-aarch64-unknown-linux-gnu.zip"_s
            << u"deno-aarch64-unknown-linux-gnu.zip.sha256sum"_s;
        // ARM64 maps to an x86-64 file on Windows, while the Linux and macOS rows with the same
        // cpu expect aarch64 files.
        QTest::addRow("Deno, Windows on ARM runs the x86-64 build")
            << deno << u"winnt"_s << u"arm64"_s << u"deno-x86_64-pc-windows-msvc.zip"_s
            << u"deno-x86_64-pc-windows-msvc.zip.sha256sum"_s;
        QTest::addRow("Deno, macOS ARM64")
            << deno << u"darwin"_s << u"arm64"_s << u"deno-aarch64-apple-darwin.zip"_s
            << u"deno-aarch64-apple-darwin.zip.sha256sum"_s;
        QTest::addRow("Deno, FreeBSD")
            << deno << u"freebsd"_s << u"x86_64"_s << QString() << QString();
    }

    void picks_the_build_for_the_system() {
        QFETCH(ManagedTool, tool);
        QFETCH(QString, kernel);
        QFETCH(QString, cpu);
        QFETCH(QString, asset);
        QFETCH(QString, checksums);
        const ReleaseFiles files = kestrune::release_files(tool, kernel, cpu);
        QCOMPARE(files.asset, asset);
        QCOMPARE(files.checksums, checksums);
        // The flag needs both halves: the FreeBSD row is Deno but has no asset, so it expects
        // false, and yt-dlp's files are plain programs.
        QCOMPARE(files.zipped, !asset.isEmpty() && tool == ManagedTool::Deno);
    }

    void reads_the_checksum_of_the_asset_data() {
        QTest::addColumn<QByteArray>("checksums");
        QTest::addColumn<QByteArray>("expected");

        // The asset is yt-dlp_linux. The line before it holds a shorter name and the line after it
        // a longer one, both with hash A, so a match on part of a name would show. The hash is
        // listed in upper case but expected in lower case.
        QTest::addRow("yt-dlp's list")
            << QByteArray(A + "  yt-dlp\n" + B.toUpper() + "  yt-dlp_linux\n" + A +
                          "  yt-dlp_linux_aarch64\n")
            << B;
        // The star sits where the second space would be and is not part of the name; nor is the
        // carriage return before the line feed.
        QTest::addRow("binary-mode mark, CRLF")
            << QByteArray(A + " *yt-dlp.exe\r\n" + B + " *yt-dlp_linux\r\n") << B;
        QTest::addRow("not in the list")
            << QByteArray(A + "  yt-dlp\n" + A + "  yt-dlp.exe\n") << QByteArray();
        QTest::addRow("a longer name is another asset")
            << QByteArray(A + "  yt-dlp_linux.zip\n") << QByteArray();
        QTest::addRow("Deno's file for one asset")
            << QByteArray(B + "  deno-x86_64-unknown-linux-gnu.zip\n") << B;
        QTest::addRow("Deno's file for another asset")
            << QByteArray(A + "  deno-aarch64-unknown-linux-gnu.zip\n") << QByteArray();
        // Hash and name stand on separate lines here, the hash is in upper case, and the name
        // comes at the end of a full path with backslashes.
        QTest::addRow("PowerShell listing of a Windows build")
            << QByteArray("\r\nAlgorithm : SHA256\r\nHash      : " + B.toUpper() +
                          "\r\nPath      : D:\\a\\deno\\deno-x86_64-pc-windows-msvc.zip\r\n")
            << B;
        // The name matches, so the length of 63 instead of 64 characters is the sole reason for an
        // empty result.
        QTest::addRow("a short hash is none")
            << QByteArray(A.left(63) + "  yt-dlp_linux\n") << QByteArray();
        QTest::addRow("an error page") << QByteArray("<html>Not Found</html>") << QByteArray();
    }

    void reads_the_checksum_of_the_asset() {
        QFETCH(QByteArray, checksums);
        QFETCH(QByteArray, expected);
        // The Windows name is tested first because its text contains "deno-" too. The aarch64 row
        // falls to the second case and so asks for the x86-64 file, which its list lacks; rows
        // without "deno-" ask for yt-dlp_linux.
        const QString asset = checksums.contains("deno-x86_64-pc-windows")
                                  ? u"deno-x86_64-pc-windows-msvc.zip"_s
                              : checksums.contains("deno-") ? u"deno-x86_64-unknown-linux-gnu.zip"_s
                                                            : u"yt-dlp_linux"_s;
        QCOMPARE(kestrune::expected_sha256(checksums, asset), expected);
    }

    void puts_the_new_program_in_place_data() {
        QTest::addColumn<Replacement>("replacement");
        QTest::addColumn<bool>("old_copy");
        QTest::addColumn<bool>("stale_aside");
        QTest::addRow("rename over") << Replacement::RenameOver << true << false;
        QTest::addRow("rename into an empty place") << Replacement::RenameOver << false << false;
        QTest::addRow("move aside") << Replacement::MoveAside << true << false;
        // An earlier aside file already occupies the target's name plus ".old", so moving the
        // current program aside has to cope with a taken name.
        QTest::addRow("move aside past a stale copy") << Replacement::MoveAside << true << true;
        QTest::addRow("nothing to move aside") << Replacement::MoveAside << false << false;
    }

    void puts_the_new_program_in_place() {
        QFETCH(Replacement, replacement);
        QFETCH(bool, old_copy);
        QFETCH(bool, stale_aside);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"yt-dlp.exe"_s);
        // The leading dot makes this a hidden file on Unix, which is why the listing at the end
        // asks for QDir::Hidden: a left-over download would go unseen without it.
        const QString source = dir.filePath(u".yt-dlp.exe-1234.download"_s);
        write_file(source, "new");
        if (old_copy)
            write_file(target, "old");
        if (stale_aside)
            write_file(target + u".old"_s, "older");

        // An empty string is success; a failure comes back as text.
        QCOMPARE(kestrune::replace_program(source, target, replacement), QString());
        QCOMPARE(read_file(target), QByteArray("new"));
        // Nothing runs the old copy here, so nothing of it stays.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"yt-dlp.exe"_s});
    }

    void keeps_the_old_program_when_the_new_one_cannot_move_in_data() {
        QTest::addColumn<Replacement>("replacement");
        QTest::addRow("rename over") << Replacement::RenameOver;
        QTest::addRow("move aside") << Replacement::MoveAside;
    }

    void keeps_the_old_program_when_the_new_one_cannot_move_in() {
        QFETCH(Replacement, replacement);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"yt-dlp.exe"_s);
        write_file(target, "old");
        // The source was never created, so the move must fail. With MoveAside, the old program has
        // to be back under its own name afterwards, whatever was done before the failure.
        const QString failure =
            kestrune::replace_program(dir.filePath(u"gone"_s), target, replacement);
        QVERIFY(!failure.isEmpty());
        QCOMPARE(read_file(target), QByteArray("old"));
        // A single entry shows that no aside copy is left next to the kept program.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"yt-dlp.exe"_s});
    }

    void removes_copies_moved_aside_at_start() {
        QTemporaryDir dir;
        write_file(dir.filePath(u"yt-dlp.exe"_s), "new");
        write_file(dir.filePath(u"yt-dlp.exe.old"_s), "old");
        // Aside names come in two shapes, with and without a number before ".old"; both must go,
        // and the program itself must stay.
        write_file(dir.filePath(u"deno.exe.1.old"_s), "old");
        kestrune::remove_replaced_tools(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"yt-dlp.exe"_s});
    }
};

// Runs the slots under a QCoreApplication, with no display needed. The moc include must follow, as
// a Q_OBJECT class defined in a .cpp file needs its generated code here.
QTEST_GUILESS_MAIN(TestToolRelease)
#include "tst_tool_release.moc"
