/*
 * Tests the check box delegate at three levels: its geometry, single events handed to
 * editorEvent(), and real clicks and keys in a shown MainWindow. The first two, and the painting
 * test, use the delegate without a window, the events and painting with a one-item
 * QStandardItemModel. Painting is judged by what the delegate asks a recording style to draw, not
 * by pixels. A toggle has to show in the display role and the check state alike, so the
 * expectations read both. The window test stores settings, so initTestCase() has to put the
 * temporary home in place before it.
 */
#include "classes/checkbox.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Remembers the last check box the delegate asked the style to draw.
class RecordingStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
        // Other elements pass through unrecorded, so a later label or button cannot overwrite the
        // state and rectangle that a test is about to compare.
        if (element == CE_CheckBox) {
            ++drawn;
            state = option->state;
            rect = option->rect;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Mutable because drawControl() is const in QStyle, yet has to leave its record here.
    mutable int drawn = 0;
    mutable State state;
    mutable QRect rect;
};

// Asks the current application style, because the indicator's size differs between styles and a
// fixed number would tie the test to one of them.
QSize indicator_size() {
    const QStyleOptionButton button;
    return QApplication::style()
        ->subElementRect(QStyle::SE_CheckBoxIndicator, &button, nullptr)
        .size();
}

// The flags of a row whose video is finished. Without ItemIsEnabled and ItemIsEditable the
// delegate has to refuse input and draw the box read-only.
constexpr Qt::ItemFlags completed_flags = Qt::ItemIsSelectable | Qt::ItemIsUserTristate;

} // namespace

class TestCheckBoxDelegate : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private Q_SLOTS:
    // Runs once before the other slots. The home member lives as long as the test object, so its
    // directory outlasts every test that writes into it.
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
    }

    // The box's offset is half of the difference between cell and box, rounded once. For a 76x30
    // cell and a 13x13 box that is 63 / 2 = 31 and 17 / 2 = 8; halving each size first would give
    // 38 - 6 = 32 and 15 - 6 = 9.
    void box_is_centred_with_one_truncation_data() {
        QTest::addColumn<QRect>("cell");
        QTest::addColumn<QPoint>("expected");
        const QSize box(13, 13);
        QTest::addRow("halves dropped once") << QRect(0, 0, 76, 30) << QPoint(31, 8);
        QTest::addRow("offset cell") << QRect(5, 10, 76, 31) << QPoint(36, 19);
        // A negative difference rounds towards zero: (10 - 13) / 2 is -1, where rounding down
        // would give -2.
        QTest::addRow("narrower than the box") << QRect(0, 0, 10, 10) << QPoint(-1, -1);
    }

    void box_is_centred_with_one_truncation() {
        QFETCH(QRect, cell);
        QFETCH(QPoint, expected);
        QCOMPARE(CheckBoxDelegate::centred_rect(cell, QSize(13, 13)),
                 QRect(expected, QSize(13, 13)));
        // The fixed size above checks the arithmetic; this checks that the delegate applies the
        // same arithmetic to the style's own indicator size.
        CheckBoxDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = cell;
        QCOMPARE(delegate.getCheckBoxRect(option),
                 CheckBoxDelegate::centred_rect(cell, indicator_size()));
    }

    // "handled" is the return value of editorEvent() and "toggled" the effect on the item. They
    // are separate columns because a double click inside the box is swallowed without changing the
    // tick.
    void editor_event_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code"); // mouse button or key
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("toggled");
        const int release = QEvent::MouseButtonRelease;
        const int dblclick = QEvent::MouseButtonDblClick;
        const int key = QEvent::KeyPress;
        QTest::addRow("left release inside")
            << release << int(Qt::LeftButton) << u"centre"_s << true << true << true;
        QTest::addRow("top-left edge")
            << release << int(Qt::LeftButton) << u"top-left"_s << true << true << true;
        QTest::addRow("bottom-right edge")
            << release << int(Qt::LeftButton) << u"bottom-right"_s << true << true << true;
        QTest::addRow("just outside")
            << release << int(Qt::LeftButton) << u"outside"_s << true << false << false;
        QTest::addRow("right button")
            << release << int(Qt::RightButton) << u"centre"_s << true << false << false;
        QTest::addRow("middle button")
            << release << int(Qt::MiddleButton) << u"centre"_s << true << false << false;
        QTest::addRow("press") << int(QEvent::MouseButtonPress) << int(Qt::LeftButton)
                               << u"centre"_s << true << false << false;
        QTest::addRow("double click inside is consumed")
            << dblclick << int(Qt::LeftButton) << u"centre"_s << true << true << false;
        QTest::addRow("double click outside")
            << dblclick << int(Qt::LeftButton) << u"outside"_s << true << false << false;
        // Key rows leave "where" empty, since a key event has no position.
        QTest::addRow("space") << key << int(Qt::Key_Space) << QString() << true << true << true;
        QTest::addRow("select") << key << int(Qt::Key_Select) << QString() << true << true << true;
        QTest::addRow("other key")
            << key << int(Qt::Key_Return) << QString() << true << false << false;
        QTest::addRow("completed row, click")
            << release << int(Qt::LeftButton) << u"centre"_s << false << false << false;
        QTest::addRow("completed row, space")
            << key << int(Qt::Key_Space) << QString() << false << false << false;
    }

    void editor_event() {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(QString, where);
        QFETCH(bool, editable);
        QFETCH(bool, handled);
        QFETCH(bool, toggled);

        QStandardItemModel model;
        auto *item = new QStandardItem();
        item->setCheckable(true);
        // setFlags() replaces the whole set, so this also takes away the checkable flag set above.
        if (!editable)
            item->setFlags(completed_flags);
        model.appendRow(item);
        const QModelIndex index = model.index(0, 0);

        CheckBoxDelegate delegate;
        QSignalSpy changed(&delegate, &CheckBoxDelegate::checkBoxStateChanged);
        QStyleOptionViewItem option;
        option.rect = QRect(10, 20, 76, 30);
        const QRect box = delegate.getCheckBoxRect(option);
        // QRect::bottomRight() is the last pixel inside the rectangle, so one step to the right is
        // the nearest miss. With a 13 pixel box in this cell, the left edge is 10 + 31 = 41, the
        // right edge 53, and the outside point 54.
        const QPoint pos = where == u"top-left"_s       ? box.topLeft()
                           : where == u"bottom-right"_s ? box.bottomRight()
                           : where == u"outside"_s      ? box.bottomRight() + QPoint(1, 0)
                                                        : box.center();

        std::unique_ptr<QEvent> event;
        if (type == QEvent::KeyPress) {
            event = std::make_unique<QKeyEvent>(QEvent::KeyPress, code, Qt::NoModifier);
        } else {
            const auto button = Qt::MouseButton(code);
            event = std::make_unique<QMouseEvent>(QEvent::Type(type), QPointF(pos), QPointF(pos),
                                                  button, button, Qt::NoModifier);
        }
        // A refused event must leave all three untouched: display role, check state and signal
        // count. An accepted toggle changes both roles but reports once.
        QCOMPARE(delegate.editorEvent(event.get(), &model, option, index), handled);
        QCOMPARE(item->data(Qt::DisplayRole).toBool(), toggled);
        QCOMPARE(item->checkState(), toggled ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(changed.count(), toggled ? 1 : 0);
    }

    void paint_follows_display_role_and_flags() {
        // The application takes ownership of the style, so the test keeps a bare pointer and must
        // not delete it.
        auto *style = new RecordingStyle;
        QApplication::setStyle(style);
        CheckBoxDelegate delegate;
        QStandardItemModel model;
        auto *item = new QStandardItem();
        item->setCheckable(true);
        model.appendRow(item);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 76, 30);
        // The comparisons below are exact, so selection and focus set here must not find their way
        // into the state of the drawn box.
        option.state |= QStyle::State_Selected | QStyle::State_HasFocus;
        QImage image(100, 40, QImage::Format_ARGB32);
        QPainter painter(&image);

        const auto draw = [&] {
            delegate.paint(&painter, option, model.index(0, 0));
            return style->state;
        };
        QStyle::State state = draw();
        QCOMPARE(state, QStyle::State_Enabled | QStyle::State_Off);
        QCOMPARE(style->rect, delegate.getCheckBoxRect(option));

        // The check state alone does not make the box drawn on.
        item->setCheckState(Qt::Checked);
        QCOMPARE(draw(), QStyle::State_Enabled | QStyle::State_Off);
        item->setData(true, Qt::DisplayRole);
        QCOMPARE(draw(), QStyle::State_Enabled | QStyle::State_On);

        // For a finished row the state has State_ReadOnly in place of State_Enabled.
        item->setFlags(completed_flags);
        item->setData(false, Qt::DisplayRole);
        QCOMPARE(draw(), QStyle::State_ReadOnly | QStyle::State_Off);
        painter.end();
        QApplication::setStyle(nullptr);
    }

    // Covers what the single events cannot: the view, the delegate and the window acting together
    // on the same input.
    void ticking_through_the_view() {
        const QString downloads = home.filePath(u"downloads"_s);
        QVERIFY(QDir().mkpath(downloads));
        // An empty file is enough to make the first video count as already downloaded. Its row
        // then refuses the tick, while "Fresh" has no file and stays tickable.
        QFile done(downloads + u"/Done.mp4"_s);
        QVERIFY(done.open(QIODevice::WriteOnly));
        // Changes one entry in a copy of the current record, so the other settings keep their
        // values.
        SettingsRecord record = SettingsManager::instance().settings();
        record["download_directory"] = downloads.toStdString();
        SettingsManager::instance().set_settings(record);

        MainWindow window;
        window.reinit_model();
        window.show_videos({{u"Done"_s, u"https://www.youtube.com/watch?v=aaaaaaaaaaa"_s},
                            {u"Fresh"_s, u"https://www.youtube.com/watch?v=bbbbbbbbbbb"_s}});
        window.show();
        // The clicks below are aimed with visualRect(), which needs the view to be laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTreeView *view = window.ui->treeView;
        VideoTableModel &model = *window.model;
        auto *download = window.findChild<QPushButton *>(u"downloadSelectedVidsButton"_s);
        // visualRect() is in viewport coordinates, which is why the clicks go to the viewport,
        // while the keys go to the view itself.
        const auto box_centre = [&](int row) {
            QStyleOptionViewItem option;
            option.rect = view->visualRect(model.index(row, 0));
            return window.check_box_delegate->getCheckBoxRect(option).center();
        };

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box_centre(1));
        QCOMPARE(tick_state(model, 1), Qt::Checked);
        // The download button follows the ticks: enabled with one ticked row, disabled again once
        // none is left.
        QVERIFY(download->isEnabled());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box_centre(1));
        QCOMPARE(tick_state(model, 1), Qt::Unchecked);
        QVERIFY(!download->isEnabled());

        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, box_centre(1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box_centre(0));
        QCOMPARE(tick_state(model, 1), Qt::Unchecked);
        QCOMPARE(tick_state(model, 0), Qt::Unchecked);

        view->setFocus();
        view->setCurrentIndex(model.index(1, 0));
        // One press must toggle exactly once. If the delegate and the window both acted on it, the
        // second toggle would undo the first and the row would still be unticked.
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(tick_state(model, 1), Qt::Checked);
        // The window ticks the current row on Space whatever the column.
        view->setCurrentIndex(model.index(1, 1));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(tick_state(model, 1), Qt::Unchecked);

        // Double-clicking the cell outside the box opens no editor.
        const QPoint outside = view->visualRect(model.index(1, 0)).topLeft() + QPoint(1, 1);
        // One pixel in from the cell's corner is inside the cell but clear of the centred box. An
        // open editor would show up as a child widget of the viewport.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, outside);
        QVERIFY(view->viewport()->findChildren<QWidget *>().isEmpty());
        QCOMPARE(tick_state(model, 1), Qt::Unchecked);
    }
};

// Creates the QApplication before any slot runs, which the style calls and the window depend on.
QTEST_MAIN(TestCheckBoxDelegate)
#include "tst_checkbox_delegate.moc"
