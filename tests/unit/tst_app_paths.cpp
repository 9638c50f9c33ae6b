/*
 * Checks how the application's root is derived from the executable's directory, on real
 * directories under a temporary root. Each row names an executable directory and perhaps a data
 * directory, which the test creates before it asks.
 */
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAppPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The build tree and an unpacked Windows folder keep the data beside the
    // executable; an installed bin/kestrune finds it in ../share/kestrune.
    void finds_the_data_directory_data() {
        QTest::addColumn<QString>("exe_dir");
        QTest::addColumn<QString>("data_dir");
        QTest::addColumn<QString>("expected");
        QTest::addRow("beside the executable") << u"app"_s << u"app"_s << u"app"_s;
        QTest::addRow("installed layout")
            << u"usr/bin"_s << u"usr/share/kestrune"_s << u"usr/share/kestrune"_s;
        // With no data directory to find, the answer falls back to the executable's own directory.
        QTest::addRow("nothing found") << u"bare/bin"_s << QString() << u"bare/bin"_s;
    }

    void finds_the_data_directory() {
        QFETCH(QString, exe_dir);
        QFETCH(QString, data_dir);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(exe_dir));
        if (!data_dir.isEmpty()) {
            QVERIFY(QDir(root.path()).mkpath(data_dir));
            // The icon is the only file put into the data directory, so it alone must be enough to
            // recognise it.
            QFile icon(root.filePath(data_dir + u"/icon.png"_s));
            QVERIFY(icon.open(QIODevice::WriteOnly));
        }
        QCOMPARE(kestrune::application_root_for(root.filePath(exe_dir)),
                 QDir(root.filePath(expected)).absolutePath());
    }

    void this_executable_is_found() {
        QVERIFY(QDir(kestrune::executable_directory()).exists());
        // Only the file name is checked; the bundle need not exist for this to pass.
        QVERIFY(kestrune::ca_bundle_path().endsWith(u"/cacert.pem"_s));
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_app_paths.moc"
