/*
 * Checks moving a file to a free name and the waits between tries when something holds it. The
 * retry rules are passed in as a value, so the Windows behaviour is tested on other systems too,
 * without touching a file. The last two slots do real moves in a temporary directory and look at
 * what is left at both ends.
 */
#include "platform/file_moves.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kestrune::MoveFailure;
using kestrune::MoveRules;

// Lets the enum travel through addColumn and QFETCH, which store their values as Qt metatypes.
Q_DECLARE_METATYPE(MoveFailure)

namespace {

// A short write counts as a failure. The file is closed on return, so the test moves a finished
// file.
bool write_file(const QString &name, const QByteArray &content) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The marker keeps an unreadable file from comparing equal to an empty one.
QByteArray read_file(const QString &name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// In these tests the attempt number counts from 1 and names the try that has just failed.
class TestFileMoves : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only Windows waits for a file that another program holds open, and
    // only for a few seconds in all; nothing else is tried twice.
    void retry_after_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<MoveFailure>("failure");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<qint64>("wait_ms"); // -1: fail now

        // The waits fit a doubling from 50 ms with a ceiling of 1000: the third is 200, and the
        // sixth is 1000 instead of 1600.
        QTest::addRow("Windows, sharing violation, first")
            << true << MoveFailure::SharingViolation << 1 << qint64(50);
        QTest::addRow("Windows, sharing violation, third")
            << true << MoveFailure::SharingViolation << 3 << qint64(200);
        QTest::addRow("Windows, access denied, sixth")
            << true << MoveFailure::AccessDenied << 6 << qint64(1000);
        QTest::addRow("Windows, access denied, eighth")
            << true << MoveFailure::AccessDenied << 8 << qint64(1000);
        // Eight waits are allowed, so the ninth failure is final.
        QTest::addRow("Windows, gives up after eight")
            << true << MoveFailure::SharingViolation << 9 << qint64(-1);
        // A taken name comes back at once, without a wait, so the caller can deal with it.
        QTest::addRow("Windows, name taken") << true << MoveFailure::NameTaken << 1 << qint64(-1);
        QTest::addRow("Windows, other") << true << MoveFailure::Other << 1 << qint64(-1);
        QTest::addRow("Windows, moved") << true << MoveFailure::None << 1 << qint64(-1);
        // The same failures are final under the POSIX rules: the failure alone does not decide.
        QTest::addRow("POSIX, access denied")
            << false << MoveFailure::AccessDenied << 1 << qint64(-1);
        QTest::addRow("POSIX, sharing violation")
            << false << MoveFailure::SharingViolation << 1 << qint64(-1);
    }

    void retry_after() {
        QFETCH(bool, windows);
        QFETCH(MoveFailure, failure);
        QFETCH(int, attempt);
        QFETCH(qint64, wait_ms);
        const MoveRules rules = windows ? MoveRules::windows() : MoveRules::posix();
        const std::optional<std::chrono::milliseconds> wait =
            kestrune::retry_after(rules, failure, attempt);
        QCOMPARE(wait ? qint64(wait->count()) : qint64(-1), wait_ms);
    }

    void retries_add_up_to_a_few_seconds() {
        std::chrono::milliseconds total{0};
        int attempt = 1;
        // Ends at the first attempt without a wait. With doubling from 50 and a ceiling of 1000,
        // the eight waits make 50+100+200+400+800+3×1000 = 3550 ms.
        while (const auto wait = kestrune::retry_after(MoveRules::windows(),
                                                       MoveFailure::SharingViolation, attempt)) {
            total += *wait;
            ++attempt;
        }
        QVERIFY2(total >= 3s && total <= 6s, qPrintable(QString::number(total.count())));
    }

    void a_held_file_is_tried_again_until_it_is_free() {
        int tries = 0;
        const kestrune::MoveResult result =
            kestrune::with_retries(MoveRules::windows(), [&tries]() -> kestrune::MoveResult {
                // Held on the first two tries and free on the third; the count of 3 also shows
                // that success ends the loop.
                if (++tries < 3)
                    return {MoveFailure::SharingViolation, u"held"_s};
                // A default result carries no failure and so counts as moved.
                return {};
            });
        QVERIFY(result.moved());
        QCOMPARE(tries, 3);
    }

    void moves_only_to_a_free_name() {
        QTemporaryDir dir;
        const QString from = dir.filePath(u"kestrune-0123.mp4"_s);
        const QString to = dir.filePath(u"Title.mp4"_s);
        QVERIFY(write_file(from, "download"));
        QVERIFY(write_file(to, "the user's own"));

        // A refused move must leave both files with their old content.
        const kestrune::MoveResult taken = kestrune::move_without_replacing(from, to);
        QCOMPARE(taken.failure, MoveFailure::NameTaken);
        QCOMPARE(read_file(to), QByteArray("the user's own"));
        QCOMPARE(read_file(from), QByteArray("download"));

        // Once the name is free the same call succeeds, and the source is gone: it is a move, not
        // a copy.
        QVERIFY(QFile::remove(to));
        QVERIFY(kestrune::move_without_replacing(from, to).moved());
        QCOMPARE(read_file(to), QByteArray("download"));
        QVERIFY(!QFile::exists(from));
    }

    void a_missing_source_is_no_taken_name() {
        QTemporaryDir dir;
        const kestrune::MoveResult result =
            kestrune::move_without_replacing(dir.filePath(u"gone"_s), dir.filePath(u"target"_s));
        // The target name is free, so NameTaken would mislead. No empty target may be left behind
        // either.
        QCOMPARE(result.failure, MoveFailure::Other);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(u"target"_s)));
    }
};

// These tests need no application object.
QTEST_APPLESS_MAIN(TestFileMoves)
#include "tst_file_moves.moc"
