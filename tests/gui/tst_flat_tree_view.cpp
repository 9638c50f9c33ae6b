/*
 * Checks that a dataChanged signal makes the view repaint exactly the cells it covers. Each data
 * row gives a scroll position, a range of rows and a column. The test scrolls a 1000-row model
 * there, sends the signal, and compares the region collected from the viewport's paint events with
 * one built from visualRect. The view must be exposed, scrolled and settled before the watcher is
 * installed, or earlier paints would count as well.
 */
#include "classes/list_view.h"

#include <QPaintEvent>
#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every region the viewport is asked to paint.
class PaintWatch final : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // False passes the event on, so the viewport still paints as usual while it is being
        // watched.
        return false;
    }
};

} // namespace

class TestFlatTreeView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The view works out where changed cells are without asking QTreeView to
    // find their rows; it must repaint just what QTreeView itself places
    // there, wherever the view is scrolled to, and nothing out of view.
    void repaints_the_changed_cells_data() {
        // The row scrolled to the top; -1: scrolled to the bottom.
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // -1: every column.
        QTest::addColumn<int>("column");
        QTest::newRow("first row, shown") << 0 << 0 << 0 << 2;
        QTest::newRow("a row lower down") << 0 << 7 << 7 << 1;
        QTest::newRow("a row far below") << 0 << 900 << 900 << 2;
        QTest::newRow("first row, scrolled away") << 500 << 0 << 0 << 2;
        QTest::newRow("the top row, scrolled") << 500 << 500 << 500 << 2;
        QTest::newRow("a row above the top") << 500 << 499 << 499 << 2;
        QTest::newRow("a row, scrolled") << 500 << 503 << 503 << 0;
        QTest::newRow("every row, one column") << 500 << 0 << 999 << 2;
        QTest::newRow("whole rows") << 0 << 3 << 4 << -1;
        // Of rows 100 to 502 only 500, 501 and 502 lie at or below the top edge, so three whole
        // rows are expected and the 400 above them add nothing.
        QTest::newRow("rows from above into view") << 500 << 100 << 502 << -1;
        QTest::newRow("last row") << -1 << 999 << 999 << 1;
    }

    void repaints_the_changed_cells() {
        QFETCH(int, top);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, column);
        QStandardItemModel model(1000, 3);
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int each = 0; each < model.columnCount(); ++each)
                model.setItem(row, each, new QStandardItem(u"cell %1.%2"_s.arg(row).arg(each)));
        }
        FlatTreeView view;
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(420, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (top < 0)
            view.scrollToBottom();
        else
            view.scrollTo(model.index(top, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        if (top >= 0)
            QCOMPARE(view.indexAt(QPoint(0, 0)).row(), top);

        const int first_column = column < 0 ? 0 : column;
        const int last_column = column < 0 ? model.columnCount() - 1 : column;
        QRegion expected;
        for (int row = first; row <= last; ++row) {
            for (int each = first_column; each <= last_column; ++each)
                expected += view.visualRect(model.index(row, each));
        }
        // Cells out of view have rectangles outside the viewport. For row 900 with row 0 at the
        // top nothing is left here, and the test then demands that nothing at all was painted.
        expected &= view.viewport()->rect();

        PaintWatch watch;
        view.viewport()->installEventFilter(&watch);
        // Sent by hand with no data altered, so the signal's range alone decides what is
        // repainted.
        Q_EMIT model.dataChanged(model.index(first, first_column), model.index(last, last_column));
        QCoreApplication::processEvents();
        QCOMPARE(watch.painted, expected);
    }
};

QTEST_MAIN(TestFlatTreeView)
#include "tst_flat_tree_view.moc"
