/*
 * Calls the progress delegate directly, without showing a window, to check which texts it reads as
 * percentages, how tall it makes rows and what it paints. The height and painting tests each build
 * a model, a view and a style option, and the view lends the option its font and palette.
 */
#include "classes/progress_delegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

class TestProgressDelegate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Set before any view exists, so that metrics and bar drawing do not vary with the desktop's
    // own style.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(u"Fusion"_s)); }

    void reads_percentage_reports_only_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("percent"); // -1: drawn as text
        QTest::addRow("report") << u"45.3 %"_s << 45.3;
        QTest::addRow("whole") << u"100.0 %"_s << 100.0;
        QTest::addRow("zero") << u"0.0 %"_s << 0.0;
        QTest::addRow("complete") << u"Complete"_s << -1.0;
        QTest::addRow("failed") << u"Failed"_s << -1.0;
        QTest::addRow("empty") << QString() << -1.0;
        // The space is part of the format: "45.3 %" is read and "45.3%" is not.
        QTest::addRow("no space") << u"45.3%"_s << -1.0;
        QTest::addRow("negative") << u"-5.0 %"_s << -1.0;
    }

    void reads_percentage_reports_only() {
        QFETCH(QString, text);
        QFETCH(double, percent);
        const auto value = ProgressDelegate::percent_of(text);
        // Zero is a real report and takes the second branch. There an unexpectedly empty result
        // becomes -1 and fails the comparison.
        if (percent < 0)
            QVERIFY(!value);
        else
            QCOMPARE(value.value_or(-1), percent);
    }

    // Every row is as tall as one that shows an icon, whatever its cell
    // says, so a view may take the first row's height for all and no icon is
    // cut off.
    void every_text_asks_for_one_height() {
        QStandardItemModel model(0, 1);
        const QStringList texts{u"Complete"_s, u"Failed"_s, u"Queued"_s, u"45.3 %"_s, QString()};
        for (const QString &text : texts)
            model.appendRow(new QStandardItem(text));
        QTreeView view;
        view.setModel(&model);
        ProgressDelegate delegate;
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
        const int height = delegate.sizeHint(option, model.index(0, 0)).height();
        // Without this lower bound, rows that were all equally too short would pass.
        QVERIFY(height >= icon);
        for (int row = 1; row < texts.size(); ++row)
            QCOMPARE(delegate.sizeHint(option, model.index(row, 0)).height(), height);
    }

    // A report fills the left share of the cell with the bar colour and leaves
    // the rest unfilled.
    void paints_a_bar_filled_to_the_share() {
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem(u"25.0 %"_s));
        QTreeView view;
        view.setModel(&model);
        ProgressDelegate delegate;
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = QRect(0, 0, 400, 24);
        option.widget = &view;

        QImage image(400, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        const QColor highlight = view.palette().color(QPalette::Highlight);
        auto near_highlight = [&](int x) {
            const QColor c = image.pixelColor(x, 12);
            // Hue and saturation are compared loosely because a style may shade the bar. The white
            // background has no saturation and so never matches.
            return qAbs(c.hue() - highlight.hue()) < 20 && c.saturation() > 60;
        };
        // A quarter of 400 pixels is 100, so 20 lies well inside the bar and 300 well past its
        // end.
        QVERIFY(near_highlight(20));
        QVERIFY(!near_highlight(300));
    }
};

QTEST_MAIN(TestProgressDelegate)
#include "tst_progress_delegate.moc"
