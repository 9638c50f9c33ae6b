/*
 * Checks where a helper program is looked for. Each row lays out two temporary directories, one
 * playing the executable's own and one the sole entry of PATH, asks for "ffmpeg" and compares the
 * path that comes back.
 */
#include "platform/program_locator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The content is never run; what counts is the owner's execute permission, which is added to those
// the new file already has.
void make_file(const QString &path, bool executable) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
}

} // namespace

class TestProgramLocator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The program beside the executable wins over the one on PATH; a file
    // there that cannot run does not count.
    void locate_program_in_data() {
        QTest::addColumn<QString>("beside_file"); // empty: nothing beside
        QTest::addColumn<bool>("beside_executable");
        QTest::addColumn<bool>("on_path");
        QTest::addColumn<QString>("found"); // "beside", "path" or ""

        QTest::addRow("beside and on PATH") << u"ffmpeg"_s << true << true << u"beside"_s;
        // The search is for "ffmpeg", so the name with the .exe ending has to be tried as well.
        QTest::addRow("Windows name beside") << u"ffmpeg.exe"_s << true << false << u"beside"_s;
        QTest::addRow("beside, not executable") << u"ffmpeg"_s << false << true << u"path"_s;
        QTest::addRow("only on PATH") << QString() << false << true << u"path"_s;
        QTest::addRow("nowhere") << QString() << false << false << QString();
    }

    void locate_program_in() {
        QFETCH(QString, beside_file);
        QFETCH(bool, beside_executable);
        QFETCH(bool, on_path);
        QFETCH(QString, found);

        QTemporaryDir beside;
        QTemporaryDir path;
        QVERIFY(beside.isValid() && path.isValid());
        if (!beside_file.isEmpty())
            make_file(beside.filePath(beside_file), beside_executable);
        if (on_path)
            make_file(path.filePath(u"ffmpeg"_s), true);
        // PATH belongs to the whole process. It is replaced so that an ffmpeg installed on the
        // machine cannot be found, and put back before the comparisons, since a failing one leaves
        // the function at once.
        const QByteArray saved = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(path.path()));
        const QString located = kestrune::locate_program_in(u"ffmpeg"_s, beside.path());
        qputenv("PATH", saved);

        if (found == u"beside")
            QCOMPARE(located, beside.filePath(beside_file));
        else if (found == u"path")
            QCOMPARE(located, path.filePath(u"ffmpeg"_s));
        else
            QCOMPARE(located, QString());
    }
};

QTEST_GUILESS_MAIN(TestProgramLocator)
#include "tst_program_locator.moc"
