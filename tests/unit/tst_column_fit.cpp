/*
 * Checks the picking of the rows whose texts take the most cells, widest first, once by a single
 * call over the whole list and once by a gatherer fed row by row. One data table gives the texts,
 * how many rows are wanted and the row numbers expected, and both ways must give that same answer.
 */
#include "classes/column_fit.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestColumnFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widest_rows_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        QTest::addRow("longest first")
            << QStringList{u"ab"_s, u"abcd"_s, u"a"_s, u"abc"_s} << 2 << QList<int>{1, 3};
        // Six ideographs take twelve cells, more than ten Latin letters.
        QTest::addRow("wide characters count two")
            << QStringList{u"abcdefghij"_s, u"日本語の題名"_s} << 1 << QList<int>{1};
        // Four full-width letters take eight cells against seven for the plain ones, so row 1 wins
        // with the shorter string.
        QTest::addRow("full-width forms count two")
            << QStringList{u"ABCDEFG"_s, u"ＡＢＣＤ"_s} << 1 << QList<int>{1};
        QTest::addRow("later rows push out the narrowest")
            << QStringList{u"aa"_s, u"b"_s, u"ccc"_s, u"dddd"_s} << 2 << QList<int>{3, 2};
        QTest::addRow("ties keep the earlier row")
            << QStringList{u"xx"_s, u"yy"_s, u"zz"_s} << 2 << QList<int>{0, 1};
        QTest::addRow("fewer rows than asked")
            << QStringList{u"a"_s, u"bb"_s} << 16 << QList<int>{1, 0};
        // With no texts the row lookup must not be called, since at() needs a valid index.
        QTest::addRow("no rows") << QStringList{} << 16 << QList<int>{};
        QTest::addRow("none asked") << QStringList{u"a"_s} << 0 << QList<int>{};
    }

    void widest_rows() {
        QFETCH(QStringList, texts);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        const QList<int> rows = kestrune::widest_rows(
            int(texts.size()), [&texts](int row) { return texts.at(row); }, count);
        QCOMPARE(rows, expected);

        // Gathered in two parts, as a listing adds rows, and asked between
        // them: the same rows.
        kestrune::WidestRows gathered(count);
        // Rounds down, so a single text gives an empty first part: the gatherer is then asked
        // before it holds a row.
        const int half = int(texts.size()) / 2;
        for (int row = 0; row < half; ++row)
            gathered.add(row, texts.at(row));
        QCOMPARE(gathered.rows(), kestrune::widest_rows(
                                      half, [&texts](int row) { return texts.at(row); }, count));
        for (int row = half; row < texts.size(); ++row)
            gathered.add(row, texts.at(row));
        QCOMPARE(gathered.rows(), expected);
    }
};

QTEST_GUILESS_MAIN(TestColumnFit)
#include "tst_column_fit.moc"
