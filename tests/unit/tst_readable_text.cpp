// Texts made for reading: tool tips broken into lines a reader takes in,
// and what a screen reader says of a download's progress.

#include "classes/readable_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestReadableText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tool_tips_wrap_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line_length");
        QTest::addColumn<QString>("expected");
        QTest::addRow("short stays") << u"Stop the fetch"_s << 20 << u"Stop the fetch"_s;
        // "one two" has 7 characters and " three" would make 13, over the limit of 10. "three
        // four" is exactly 10 and still fits.
        QTest::addRow("at spaces")
            << u"one two three four five"_s << 10 << u"one two\nthree four\nfive"_s;
        QTest::addRow("exactly a line") << u"abcde fghij"_s << 5 << u"abcde\nfghij"_s;
        // The empty line between the two breaks survives, while three spaces shrink to one, which
        // lets "second one" fill its line exactly.
        QTest::addRow("breaks kept, spaces folded")
            << u"first line\n\nsecond   one here"_s << 10 << u"first line\n\nsecond one\nhere"_s;
        // The address is cut every 8 characters. Its last piece, "gh", is treated like any other
        // word, so "end" joins it on the same line.
        QTest::addRow("overlong word cut") << u"see https://127.0.0.1/abcdefgh end"_s << 8
                                           << u"see\nhttps://\n127.0.0.\n1/abcdef\ngh end"_s;
        QTest::addRow("rich text left to Qt")
            << u"<b>yt-dlp</b> is older than the engine that YouTube needs"_s << 10
            << u"<b>yt-dlp</b> is older than the engine that YouTube needs"_s;
    }

    void tool_tips_wrap() {
        QFETCH(QString, text);
        QFETCH(int, line_length);
        QFETCH(QString, expected);
        const QString wrapped = kestrune::wrapped_tool_tip(text, line_length);
        QCOMPARE(wrapped, expected);
        // Text that begins with a tag comes back unwrapped and may exceed the limit, so the length
        // check covers plain text only.
        if (!text.startsWith(u'<')) {
            for (const QString &line : wrapped.split(u'\n'))
                QVERIFY2(line.size() <= line_length, qPrintable(line));
        }
    }

    void progress_is_spoken_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("expected");
        // A running download drops the fraction and leaves out speed and time left, though the
        // reason is given.
        QTest::addRow("running") << u"45.3 %"_s << u"1.0 MiB/s, 00:07 left"_s
                                 << u"downloading, 45 %"_s;
        QTest::addRow("nothing yet") << u"0.0 %"_s << QString() << u"downloading, 0 %"_s;
        QTest::addRow("complete") << u"Complete"_s << QString() << u"Complete"_s;
        QTest::addRow("failed with reason")
            << u"Failed"_s << u"private video"_s << u"Failed: private video"_s;
        QTest::addRow("failed without") << u"Failed"_s << QString() << u"Failed"_s;
        QTest::addRow("waiting") << u"Waiting: rate limited"_s << QString()
                                 << u"Waiting: rate limited"_s;
        // Only a bare number with a percent sign counts as progress; with more text after it, the
        // text is spoken unchanged.
        QTest::addRow("not a report") << u"45 % done"_s << QString() << u"45 % done"_s;
    }

    void progress_is_spoken() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QFETCH(QString, expected);
        QCOMPARE(kestrune::spoken_progress(text, reason), expected);
    }
};

QTEST_GUILESS_MAIN(TestReadableText)
#include "tst_readable_text.moc"
