// Kestrune's table of runtime minimums against the engine's own verdict:
// yt-dlp 2026.08.19 run with "-v --js-runtimes NAME:PATH" names each runtime
// it found and adds "(unsupported)" to one it refuses. Checked for the
// Node.js of this machine and for stand-ins that print a chosen version on
// either side of a minimum. Debian's 2023.03.04 takes no runtime at all: it
// gets no --js-runtimes, and runs with the options it does get.

#include "platform/tool_inventory.h"
#include "support/engines.h"
#include "support/programs.h"
#include "support/temporary_home.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using kestrune::ToolInventory;

// Takes one runtime program through two judges and compares them. The program's own "--version"
// output gives the version, runtime_problem() judges it for the row's engine, and the engine is
// then run with that same program and its debug output read. Each data row runs once per engine
// row, and the old engine leaves the test early by a branch of its own.
class TestRuntimeVerdict : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir bin;

private Q_SLOTS:
    void initTestCase_data() { add_engine_rows(); }

    void initTestCase() {
        QVERIFY(home.isValid() && bin.isValid());
        use_temporary_home(home);
        // A fixed day, 13 days after 2026.08.19, so that the inventory does not depend on the
        // machine's clock.
        ToolInventory::instance().set_today(QDate(2026, 9, 1));
    }

    void init() { KESTRUNE_USE_ROW_ENGINE(); }

    void verdict_agrees_with_the_engine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("program"); // empty: a stand-in printing the version
        QTest::addColumn<QString>("printed");
        QTest::addRow("this machine's node")
            << u"node"_s << QStandardPaths::findExecutable(u"node"_s) << QString();
        QTest::addRow("node 21.9") << u"node"_s << QString() << u"v21.9.0"_s;
        QTest::addRow("node 22.0") << u"node"_s << QString() << u"v22.0.0"_s;
        QTest::addRow("deno 2.2.9") << u"deno"_s << QString()
                                    << u"deno 2.2.9 (stable, release, x86_64-unknown-linux-gnu)"_s;
        QTest::addRow("deno 2.3.0") << u"deno"_s << QString()
                                    << u"deno 2.3.0 (stable, release, x86_64-unknown-linux-gnu)"_s;
    }

    void verdict_agrees_with_the_engine() {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, program);
        QFETCH(QString, printed);
        // Only the row for this machine's node leaves both empty, and only when findExecutable()
        // found none.
        if (printed.isEmpty() && program.isEmpty())
            QSKIP("no node on this machine");
        if (program.isEmpty()) {
            program = bin.filePath(name + u'-' + QString::number(qHash(printed)));
            write_answering_program(program, printed);
        }
        QProcess probe;
        probe.start(program, {u"--version"_s});
        QVERIFY(probe.waitForFinished(30'000));
        const QString version =
            kestrune::version_from_output(name, QString::fromUtf8(probe.readAllStandardOutput()));
        QVERIFY(!version.isEmpty());

        ToolInventory &inventory = ToolInventory::instance();
        const kestrune::ToolStatus yt_dlp = inventory.yt_dlp();
        const QString problem = kestrune::runtime_problem(name, version, yt_dlp);
        if (engine == u"2023.03.04") {
            QVERIFY2(problem.contains(u"not used by this yt-dlp"_s), qPrintable(problem));
            QVERIFY(!inventory.engine_arguments().contains(u"--js-runtimes"_s));
            QProcess run;
            // "--version" comes last because yt-dlp exits on reaching it: the options before it
            // have been parsed by then, and one it does not know would end the run with a non-zero
            // code.
            run.start(yt_dlp.path, inventory.engine_arguments() + QStringList{u"--version"_s});
            QVERIFY(run.waitForFinished(60'000));
            QCOMPARE(run.exitCode(), 0);
            return;
        }

        QProcess run;
        // No address is given, so yt-dlp ends with a usage error after its debug lines; the exit
        // code is therefore not checked. "--ignore-config" keeps the user's own options out of the
        // verdict.
        run.start(yt_dlp.path, {u"-v"_s, u"--ignore-config"_s, u"--no-update"_s, u"--js-runtimes"_s,
                                name + u':' + program});
        QVERIFY(run.waitForFinished(60'000));
        const QString output = QString::fromUtf8(run.readAllStandardError());
        static const QRegularExpression line(u"^\\[debug\\] JS runtimes: (.*)$"_s,
                                             QRegularExpression::MultilineOption);
        const QString said = line.match(output).captured(1).trimmed();
        // Without a runtimes line the capture is empty and this fails, showing the whole output.
        // For the deno 2.3.0 row the text has to begin with "deno-2.3.0", which proves that the
        // engine judged the same version.
        QVERIFY2(said.startsWith(name + u'-' + version), qPrintable(output));
        // Agreement is needed both ways: an empty problem with "(unsupported)" fails, and so does
        // a problem without it.
        QCOMPARE(problem.isEmpty(), !said.contains(u"(unsupported)"_s));
    }
};

QTEST_GUILESS_MAIN(TestRuntimeVerdict)
#include "tst_runtime_verdict.moc"
