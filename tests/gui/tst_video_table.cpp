/*
 * Drives a real MainWindow with its video table and compares rows, ticks, the download button,
 * widths, keys and menus with what is on disk. A test puts files into the download directory,
 * builds a window and hands it a list through show_videos, and the rows then take their state from
 * the files found there. The directory reaches the window through the shared settings, so init has
 * to write it before a test builds its table. main prepares a wide offscreen screen before the
 * application exists, because the width test depends on it.
 */
#include "classes/checkbox.h"
#include "classes/download_thread.h"
#include "classes/downloads_view.h"
#include "classes/mainwindow.h"
#include "classes/settings_manager.h"
#include "support/table_cells.h"
#include "support/temporary_home.h"
#include "ui_form.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The link carries the row number padded to six digits, so row 12 ends in video000012. Rows
// therefore differ by link even where titles repeat; a test that wants one video twice has to copy
// a link.
VideoList entries_for(const QStringList &titles) {
    VideoList list;
    for (qsizetype i = 0; i < titles.size(); ++i)
        list.append({titles[i], u"https://www.youtube.com/watch?v=video%1"_s.arg(
                                    static_cast<int>(i), 6, 10, QChar(u'0'))});
    return list;
}

// Files are created empty, since only their names matter here. A failed QVERIFY leaves just this
// helper: the test is marked as failed, but its caller runs on.
void touch(const QDir &dir, const QStringList &names) {
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

// Tests compare this for equality, so a completed row has to lack the enabled, editable and
// checkable flags, not merely look grey. It can still be selected.
constexpr Qt::ItemFlags completed_flags = Qt::ItemIsSelectable | Qt::ItemIsUserTristate;

} // namespace

class TestVideoTable : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QDir downloads;
    // Assigning a new directory destroys the one before, which removes it from disk. Declared
    // after home, it also goes first at the end, while its parent directory still exists.
    std::unique_ptr<QTemporaryDir> scratch;

    // Changes one entry in a copy of the whole record and stores that back, so the other settings
    // keep their values. The settings outlive a test: a directory set here stays until init
    // replaces it.
    void use_download_directory(const QString &directory) {
        SettingsRecord record = SettingsManager::instance().settings();
        record["download_directory"] = directory.toStdString();
        SettingsManager::instance().set_settings(record);
    }

    // Looks the button up by object name. The callers use the result unchecked, so renaming the
    // button in the form would crash these tests rather than fail them.
    QPushButton *download_button(MainWindow &window) {
        return window.findChild<QPushButton *>(u"downloadSelectedVidsButton"_s);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        // The home has to change before the settings instance is reset, so that settings used
        // afterwards start from the temporary home.
        use_temporary_home(home);
        SettingsManager::reset_instance_for_tests();
    }

    // QtTest calls this before each data row too, so the three rows of the window width test get
    // three directories.
    void init() {
        // Every test gets an empty download directory of its own.
        scratch = std::make_unique<QTemporaryDir>(home.filePath(u"dl-XXXXXX"_s));
        QVERIFY(scratch->isValid());
        downloads = QDir(scratch->path());
        use_download_directory(downloads.path());
    }

    void rebuild_marks_completed_rows() {
        // The titles are looked up in file name form: "Done Video" becomes Done_Video. The .part
        // file is an unfinished download and must leave its row open.
        touch(downloads, {u"Done_Video.mp4"_s, u"Half.mp4.part"_s});
        MainWindow window;
        window.reinit_model();
        // Attached while the table is still empty, so it also watches the model during the
        // rebuild. Declared after the window, it is destroyed before the model it watches.
        QAbstractItemModelTester tester(window.model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A QPointer turns null when its object is deleted, which lets the test see the old
        // delegate go without touching freed memory.
        QPointer<CheckBoxDelegate> first = window.check_box_delegate.get();
        QVERIFY(first);
        QCOMPARE(window.ui->treeView->itemDelegateForColumn(0), first.data());

        // The same video listed twice, under titles that sanitise alike.
        VideoList listed = entries_for({u"Done Video"_s, u"Half"_s, u"Done: Video"_s});
        // entries_for gave these rows links ending in 000000 and 000002. With one link and titles
        // that both become Done_Video, rows 0 and 2 stand for one video.
        listed[2].link = listed[0].link;
        window.show_videos(listed);

        VideoTableModel &model = *window.model;
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        const QColor grey(128, 128, 128);
        for (int row : {0, 2}) {
            QCOMPARE(cell_flags(model, row, 0), completed_flags);
            for (int column : {0, 1, 2})
                QCOMPARE(cell_foreground(model, row, column).color(), grey);
            QCOMPARE(cell_text(model, row, 3), u"Complete"_s);
        }
        // An open row differs from completed_flags in more than being enabled: it is editable and
        // checkable, and has no tristate flag.
        QCOMPARE(cell_flags(model, 1, 0), Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                                              Qt::ItemIsEditable | Qt::ItemIsUserCheckable |
                                              Qt::ItemNeverHasChildren);
        QCOMPARE(tick_state(model, 1), Qt::Unchecked);
        // The tick is also the display data of column 0, as a bool. An empty variant would read as
        // false too; select_all_follows_the_disk covers the true case.
        QCOMPARE(model.index(1, 0).data().toBool(), false);
        // NoBrush is the style of a default brush: the row sets no colour of its own.
        QCOMPARE(cell_foreground(model, 1, 0).style(), Qt::NoBrush);
        QCOMPARE(cell_text(model, 1, 1), u"Half"_s);
        QCOMPARE(cell_text(model, 1, 2), window.model->videos()[1].link);
        QVERIFY(cell_text(model, 1, 3).isEmpty());

        // One video, one stem, and each row knows it stands for it.
        const QString stem = downloads.path() + u"/Done_Video"_s;
        // The stem is the directory plus the title in file name form, without an extension, so it
        // can be known before any file exists, as for Half below.
        QCOMPARE(model.row(0).key.stem, stem);
        QCOMPARE(model.row(2).key.stem, stem);
        QCOMPARE(model.rows_of(model.row(0).key), QList<int>({0, 2}));
        QCOMPARE(model.row(1).key.stem, downloads.path() + u"/Half"_s);

        // isHidden is asked because the window is not shown: isVisible would be false for its
        // children whatever their own state.
        QVERIFY(!window.selectAllCheckBox->isHidden());
        QCOMPARE(window.ui->treeView->styleSheet(),
                 u"QTreeView::indicator:disabled { background-color: gray; }"_s);
        // Each rebuild installs a fresh delegate and the replaced one goes.
        QVERIFY(!first);
        QPointer<CheckBoxDelegate> second = window.check_box_delegate.get();
        QCOMPARE(window.ui->treeView->itemDelegateForColumn(0), second.data());
        window.populate_window_list();
        // The old delegate has to be gone on return. The test does not go back to an event loop
        // here, so a deleteLater would still be pending.
        QVERIFY(!second);
        // A view does not own its delegates, so each rebuild has to hand it the new one. The cast
        // also fails on null, which catches a column left without any.
        QVERIFY(qobject_cast<CheckBoxDelegate *>(window.ui->treeView->itemDelegateForColumn(0)));
    }

    void rebuild_starts_afresh() {
        MainWindow window;
        window.reinit_model();
        window.show_videos(entries_for({u"A"_s, u"B"_s}));
        set_tick(*window.model, 0, Qt::Checked);
        // The progress text is set by hand, since no download runs here; the rebuild has to drop
        // it.
        window.model->set_look(1, {false, u"45.3 %"_s, {}});
        const int width = window.width();

        // Ticks and progress go; a directory saved meanwhile takes effect.
        QTemporaryDir other(home.filePath(u"other-XXXXXX"_s));
        touch(QDir(other.path()), {u"A.webm"_s});
        // The slash at the end is deliberate: the stem checked below has a single slash before the
        // A, so the directory must be normalised before the title is joined to it.
        use_download_directory(other.path() + u'/');
        // No list is passed: the window builds again from the one it kept, and reads the settings
        // and the disk anew.
        window.populate_window_list();
        QCOMPARE(window.model->rowCount(), 2);
        QCOMPARE(cell_flags(*window.model, 0, 0), completed_flags);
        QCOMPARE(tick_state(*window.model, 1), Qt::Unchecked);
        QVERIFY(cell_text(*window.model, 1, 3).isEmpty());
        // Nothing is ticked in a new table, so there is nothing to download.
        QVERIFY(!download_button(window)->isEnabled());
        QCOMPARE(window.model->row(0).key.stem, other.path() + u"/A"_s);

        // An empty list leaves the headers only; "Select All" hides and the
        // width stays.
        window.resize(width + 13, window.height());
        // The 13 extra pixels set the width apart from the fitted one, so fitting the window to an
        // empty table would show in the last check.
        window.show_videos({});
        QCOMPARE(window.model->rowCount(), 0);
        QCOMPARE(window.model->headerData(3, Qt::Horizontal).toString(), u"Progress"_s);
        QVERIFY(window.selectAllCheckBox->isHidden());
        QCOMPARE(window.width(), width + 13);
    }

    // Select All has to look at the disk again instead of trusting the state a row got at the
    // rebuild. The rows' flags and colours are not refreshed by it.
    void select_all_follows_the_disk() {
        touch(downloads, {u"Gone.mp4"_s});
        MainWindow window;
        window.reinit_model();
        window.show_videos(entries_for({u"Gone"_s, u"Finished Later"_s, u"Fresh"_s, u"Other"_s}));
        QCOMPARE(cell_flags(*window.model, 0, 0), completed_flags);
        QVERIFY(!download_button(window)->isEnabled());

        // Since the rebuild: one file was deleted and another finished.
        QVERIFY(downloads.remove(u"Gone.mp4"_s));
        touch(downloads, {u"Finished_Later.mkv"_s});

        window.selectAllCheckBox->setChecked(true);
        // Row 0 looks finished but its file is gone, so it is ticked. Row 1 looks open but its
        // file has arrived, so it is left out. Rows 2 and 3 have no file in either check.
        const QList<bool> ticked{true, false, true, true};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(tick_state(*window.model, row), ticked[row] ? Qt::Checked : Qt::Unchecked);
            QCOMPARE(window.model->index(row, 0).data().toBool(), ticked[row]);
        }
        // Ticked, yet still grey and locked.
        QCOMPARE(cell_flags(*window.model, 0, 0), completed_flags);
        QCOMPARE(cell_foreground(*window.model, 0, 1).color(), QColor(128, 128, 128));
        QVERIFY(download_button(window)->isEnabled());

        // Clearing reaches row 0 as well, although its flags keep it locked.
        window.selectAllCheckBox->setChecked(false);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(tick_state(*window.model, row), Qt::Unchecked);
        QVERIFY(!download_button(window)->isEnabled());
    }

    void download_enabled_exactly_while_a_row_is_ticked() {
        MainWindow window;
        window.reinit_model();
        window.show_videos(entries_for({u"A"_s, u"B"_s, u"C"_s}));
        CheckBoxDelegate &delegate = *window.check_box_delegate;
        VideoTableModel &model = *window.model;
        // Takes the delegate's own path to the model. There is no editor to read a value from, so
        // each call flips the tick the row has.
        const auto toggle = [&](int row) {
            delegate.setModelData(nullptr, &model, model.index(row, 0));
        };

        toggle(2);
        QVERIFY(download_button(window)->isEnabled());
        // The ticked rows go from {2} to {0, 2}, to {0} and then to none. Unticking row 2 must
        // leave the button enabled, so it has to follow the whole table and not the last change.
        toggle(0);
        toggle(2);
        QVERIFY(download_button(window)->isEnabled());
        toggle(0);
        QVERIFY(!download_button(window)->isEnabled());
        // A partial tick does not count as a ticked row.
        set_tick(model, 1, Qt::PartiallyChecked);
        QVERIFY(!download_button(window)->isEnabled());

        // Unchecking Select All unticks rows ticked one by one.
        window.selectAllCheckBox->setChecked(true);
        // Unticks row 1 and leaves 0 and 2 ticked. Select All itself must stay checked: otherwise
        // setChecked(false) would change nothing, emit no signal and leave those two ticked.
        toggle(1);
        window.selectAllCheckBox->setChecked(false);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(tick_state(model, row), Qt::Unchecked);
        QVERIFY(!download_button(window)->isEnabled());
    }

    void fitted_width_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("expected");
        // Half of 1365 is 682.5, which is cut to 682.
        QTest::addRow("capped, half truncated") << 2000 << 1365 << 682;
        // One pixel over the cut cap, the smallest total that has to shrink.
        QTest::addRow("just above the cap") << 683 << 1365 << 682;
        QTest::addRow("below the cap") << 600 << 1365 << 600;
        QTest::addRow("even screen") << 2000 << 1366 << 683;
    }

    void fitted_width() {
        QFETCH(int, total);
        QFETCH(int, screen);
        QFETCH(int, expected);
        // The function is static and depends on its two numbers alone, so the cap is tested
        // without a window or a real screen.
        QCOMPARE(MainWindow::fitted_width(total, screen), expected);
    }

    void window_width_fitted_to_the_table_data() {
        QTest::addColumn<int>("title_length");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("capped");
        QTest::addRow("fits") << 5 << 1 << false;
        QTest::addRow("capped") << 400 << 1 << true;
        // Far below the rows a view samples when it fits a column.
        QTest::addRow("widest title far down") << 60 << 3000 << false;
    }

    // Adds up the wanted width from the view's own measures and compares it with the width the
    // window took, so a change to the fitting in MainWindow needs the same change here.
    void window_width_fitted_to_the_table() {
        QFETCH(int, title_length);
        QFETCH(int, rows);
        QFETCH(bool, capped);
        // This test runs on a 2731-pixel-wide screen (see main), so the cap
        // is 1365.5 and the window can grow past its minimum size.
        QCOMPARE(QApplication::primaryScreen()->size().width(), 2731);
        MainWindow window;
        window.reinit_model();
        // Not shown: a shown view stretches its last column to the new width
        // at once, which would hide the widths that the fitting used.
        QStringList titles;
        for (int row = 0; row < rows - 1; ++row)
            titles.append(u"short %1"_s.arg(row));
        // Of 3000 rows the wide title lands at 2500; with a single row the index is 0, which is
        // also valid for the insert.
        const int widest = rows * 5 / 6;
        titles.insert(widest, QString(title_length, u'W'));
        // The window grows for its titles but never narrows itself: it
        // starts narrow so that the fitted width shows.
        window.resize(window.minimumSizeHint().width(), window.height());
        // The fitting happens in this call, so the window has to be narrow already.
        window.show_videos(entries_for(titles));

        const QTreeView *view = window.ui->treeView;
        int total = -1; // a plain viewport has no size hint
        for (int column : {0, 2, 3})
            total += view->columnWidth(column);
        // The title stretches into whatever is left, so the wish of its
        // widest text counts.
        total += std::max(view->sizeHintForIndex(window.model->index(widest, 1)).width(),
                          view->header()->sectionSizeHint(1));
        // Three scroll bar widths and the frame on both sides are the spare room in the fitted
        // width. The comparison below is exact, so these counts matter.
        total += 3 * view->verticalScrollBar()->width() + 2 * view->frameWidth();
        // Below the minimum the window could not take the fitted width, and the final comparison
        // would say nothing about the fitting.
        QVERIFY(total > window.minimumSizeHint().width());
        // Checks the data row's own assumption, since text widths depend on the font in use.
        QCOMPARE(total > 1365, capped);
        QCOMPARE(window.width(), capped ? 1365 : total);
    }

    // Titles and links are read, never edited; a long title is shortened in
    // the middle and whole in its tool tip.
    void texts_are_read_only() {
        MainWindow window;
        window.reinit_model();
        const QString title = QString(300, u'W') + u" end"_s;
        window.show_videos(entries_for({title}));
        auto *view = window.findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(view);
        QCOMPARE(view->textElideMode(), Qt::ElideMiddle);
        // Column 0 is left out because its editable flag serves the tick box.
        for (int column : {1, 2, 3})
            QVERIFY(!(window.model->index(0, column).flags() & Qt::ItemIsEditable));
        QCOMPARE(window.model->index(0, 1).data(Qt::ToolTipRole).toString(), title);

        window.show();
        // The column positions below are only meaningful once the window has been laid out and
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The stretching title leaves the tick and the progress in view.
        QVERIFY(view->columnViewportPosition(3) + view->columnWidth(3) <=
                view->viewport()->width());
        const QRect cell = view->visualRect(window.model->index(0, 1));
        // visualRect gives viewport coordinates, and a view takes its mouse input through the
        // viewport, so the click goes there.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // An item view opens its editors as children of the viewport, so a line edit there would
        // mean the title can be edited.
        QVERIFY(!view->viewport()->findChild<QLineEdit *>());
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
    }

    // Shift-click ticks the range from the last box clicked; Space ticks the
    // current row whatever column is current; a finished row is skipped.
    void ticks_by_range_and_space() {
        touch(downloads, {u"C.mp4"_s});
        MainWindow window;
        window.reinit_model();
        window.show_videos(entries_for({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *view = window.findChild<QTreeView *>(u"treeView"_s);
        const auto box_of = [&](int row) {
            QStyleOptionViewItem option;
            option.rect = view->visualRect(window.model->index(row, 0));
            return window.check_box_delegate->getCheckBoxRect(option).center();
        };
        // One character per row, so a failed comparison shows the whole table: "xx.x." means rows
        // 0, 1 and 3 are ticked.
        const auto ticks = [&] {
            QString marks;
            for (int row = 0; row < 5; ++row)
                marks += tick_state(*window.model, row) == Qt::Checked ? u'x' : u'.';
            return marks;
        };

        // A release inside the box, as the view hands it to the delegate.
        const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            QStyleOptionViewItem option;
            option.rect = view->visualRect(window.model->index(row, 0));
            // The button is named as the one that changed, while the set of held buttons is empty,
            // as it is once a button has been released.
            QMouseEvent release(QEvent::MouseButtonRelease, box_of(row),
                                view->viewport()->mapToGlobal(box_of(row)), Qt::LeftButton,
                                Qt::NoButton, modifiers);
            // True means the delegate took the event. A failure here returns from the lambda only,
            // and the test goes on.
            QVERIFY(window.check_box_delegate->editorEvent(&release, window.model.get(), option,
                                                           window.model->index(row, 0)));
        };
        // A whole click through the view, which makes row 0 the start of the next range.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box_of(0));
        QCOMPARE(ticks(), u"x...."_s);
        // The range runs from 0 to 3 and takes the tick of the clicked box; row 2 is finished and
        // stays out.
        click(3, Qt::ShiftModifier);
        QCOMPARE(ticks(), u"xx.x."_s);
        // Unticking row 1 unticks the range back to the last box, row 3.
        click(1, Qt::ShiftModifier);
        QCOMPARE(ticks(), u"x...."_s);
        // The range starts at row 1, the last box clicked, though that click unticked it. Starting
        // at row 3 would give "x..xx" instead.
        click(4, Qt::ShiftModifier);
        QCOMPARE(ticks(), u"xx.xx"_s);
        QVERIFY(download_button(window)->isEnabled());

        view->setFocus();
        view->setCurrentIndex(window.model->index(4, 1));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(ticks(), u"xx.x."_s);
        // Row 2 is finished, so Space changes nothing and the marks stay as they were.
        view->setCurrentIndex(window.model->index(2, 3));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(ticks(), u"xx.x."_s);
        view->setCurrentIndex(window.model->index(0, 2));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(ticks(), u".x.x."_s);
    }

    // Space ticks every selected row with the current one, all taking the
    // tick it takes (a finished row keeps its own); a current row outside
    // the selection goes alone.
    void space_ticks_the_selected_rows() {
        touch(downloads, {u"C.mp4"_s});
        MainWindow window;
        window.reinit_model();
        window.show_videos(entries_for({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *view = window.findChild<QTreeView *>(u"treeView"_s);
        const auto ticks = [&] {
            QString marks;
            for (int row = 0; row < 5; ++row)
                marks += tick_state(*window.model, row) == Qt::Checked ? u'x' : u'.';
            return marks;
        };
        // The current row is set first because setCurrentIndex on the view also changes the
        // selection; done later, it would undo the range selected next.
        view->setCurrentIndex(window.model->index(1, 1));
        view->selectionModel()->select(
            QItemSelection(window.model->index(1, 0), window.model->index(3, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(ticks(), u".x.x."_s);
        // Row 1 is ticked now, so the same key unticks it and row 3 follows.
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(ticks(), u"....."_s);
        // NoUpdate moves the current row without touching the selection, so rows 1 to 3 stay
        // selected while row 4 alone is ticked.
        view->selectionModel()->setCurrentIndex(window.model->index(4, 1),
                                                QItemSelectionModel::NoUpdate);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(ticks(), u"....x"_s);
        // Everything selected from a finished row: the others all go.
        view->selectAll();
        view->selectionModel()->setCurrentIndex(window.model->index(2, 1),
                                                QItemSelectionModel::NoUpdate);
        // Row 2 is unticked, so the selected rows take a tick. Row 4 had one already and keeps it,
        // which shows that rows are set to one state, not flipped one by one.
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(ticks(), u"xx.xx"_s);
    }

    // The Menu key and Shift+F10 open a list's menu at its current row, as a
    // right click there does.
    void menu_key_opens_the_menu_at_the_current_row_data() {
        QTest::addColumn<QString>("view_name");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("menu_name");
        QTest::addRow("videos, Menu")
            << u"treeView"_s << int(Qt::Key_Menu) << false << u"tableMenu"_s;
        QTest::addRow("videos, Shift+F10")
            << u"treeView"_s << int(Qt::Key_F10) << true << u"tableMenu"_s;
        QTest::addRow("downloads, Menu")
            << u"downloadsView"_s << int(Qt::Key_Menu) << false << u"downloadsMenu"_s;
    }

    void menu_key_opens_the_menu_at_the_current_row() {
        QFETCH(QString, view_name);
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(QString, menu_name);
        MainWindow window;
        window.reinit_model();
        window.show_videos(entries_for({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
        // The downloads are made from the table's own rows, so both views have five rows and the
        // same steps work for either.
        QList<kestrune::DownloadRequest> paused;
        for (int row = 0; row < 5; ++row)
            paused.append({window.model->row(row).key, window.model->row(row).title});
        window.download_manager->restore(paused, {});
        // Fills the downloads list now; row 2 has to exist before it can become current.
        window.downloads_view->build_now();
        auto *view = window.findChild<QTreeView *>(view_name);
        QVERIFY(view);
        // setCurrentWidget needs the page of the tab itself. The video table is its own page,
        // while the downloads page is window.downloads_view.
        QWidget *page = view;
        if (view_name != u"treeView"_s)
            page = window.downloads_view;
        window.tabs->setCurrentWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A middle row, so a menu opened at the top of the view or below its last row would miss
        // it.
        view->setCurrentIndex(view->model()->index(2, 0));
        QTest::keyClick(view, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        QMenu *menu = nullptr;
        // The lookup is part of the condition, so it is repeated at each try until the menu exists
        // and is visible.
        QTRY_VERIFY((menu = window.findChild<QMenu *>(menu_name)) && menu->isVisible());
        // The menu is a window of its own with global geometry, so the row's rectangle is moved
        // from viewport to global coordinates before the two are compared.
        const QRect row = view->visualRect(view->model()->index(2, 0))
                              .translated(view->viewport()->mapToGlobal(QPoint()));
        QVERIFY2(menu->geometry().top() >= row.top() && menu->geometry().top() <= row.bottom(),
                 qPrintable(QDebug::toString(menu->geometry()) + QDebug::toString(row)));
        menu->close();
    }

    void link_column_hidden_from_the_header_menu() {
        MainWindow window;
        window.reinit_model();
        window.show_videos(entries_for({u"A"_s}));
        auto *view = window.findChild<QTreeView *>(u"treeView"_s);
        // Here shown is the state wanted after the click. The first pass finds the action checked
        // and hides column 2; the second finds it unchecked and brings the column back.
        for (const bool shown : {false, true}) {
            // The signal stands in for a right click on the header. Its handler has to return
            // while the menu is open, or the lines below could not reach the menu.
            Q_EMIT view->header()->customContextMenuRequested(QPoint(5, 5));
            auto *menu = window.findChild<QMenu *>(u"headerMenu"_s);
            QVERIFY(menu);
            QCOMPARE(menu->actions().size(), 1);
            QAction *link = menu->actions().first();
            QCOMPARE(link->text(), u"Link"_s);
            QCOMPARE(link->isChecked(), !shown);
            link->trigger();
            QCOMPARE(view->isColumnHidden(2), !shown);
            menu->close();
            // The menu is destroyed some time after it closes. Without this wait, the next pass
            // could find the old menu by name.
            QTRY_VERIFY(!window.findChild<QMenu *>(u"headerMenu"_s));
        }
    }
};

// Written out instead of using QTEST_MAIN, because the platform has to be chosen before the
// application object is made.
int main(int argc, char *argv[]) {
    // A wide offscreen screen, so that the window width can be fitted above
    // the window's minimum size and still be capped.
    QTemporaryDir config_dir;
    const QString config = config_dir.filePath(u"screens.json"_s);
    QFile file(config);
    // Ends before any test runs, with an exit code that is not zero, since the width test needs
    // this screen.
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 2731, "height": 1536,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Writes are buffered, so the file is closed before the platform plugin reads it.
    file.close();
    // QApplication loads its platform plugin when constructed, so this must come first. It
    // replaces any platform set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestVideoTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_video_table.moc"
