/*
 * Drives a real MainWindow in a temporary home and checks its outer shell: menus, keyboard focus,
 * pages and icons that arrive late, centring, modal dialogs and quitting. The tests build their
 * own window, so widget state does not carry over, but the application's palette, icon theme and
 * thread pool are shared by the whole process and are put back by the tests that change them.
 * Modal dialogs block their caller, so the code that answers one is queued with on_next_modal
 * before the dialog is opened.
 */
#include "classes/dialogs.h"
#include "classes/first_paint.h"
#include "classes/mainwindow.h"
#include "classes/notice_bar.h"
#include "classes/settings_manager.h"
#include "classes/sources_view.h"
#include "support/temporary_home.h"
#include "ui_about.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Runs `act` on the modal dialog that opens next, once it is shown.
template <typename Dialog, typename Act> void on_next_modal(Act act) {
    // The timer fires inside the dialog's own event loop, so this must be called before the call
    // that opens the dialog. `act` is copied into the lambda, but what it captures by reference
    // has to live until the dialog has closed.
    QTimer::singleShot(0, [act] {
        // Keeps processing events until a modal widget of the wanted type is up; the cast gives
        // null for none and for another type alike.
        QTRY_VERIFY(qobject_cast<Dialog *>(QApplication::activeModalWidget()));
        act(qobject_cast<Dialog *>(QApplication::activeModalWidget()));
    });
}

} // namespace

class TestMainWindowShell : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
        // Qt needs this call when resources are linked in from a static library; without
        // registration, paths such as :/images/icon.png find nothing.
        Q_INIT_RESOURCE(resources);
    }

    void construction_creates_settings_file_before_show() {
        // The old instance is dropped before the file is removed, so the file found below was
        // written while the window was being constructed.
        SettingsManager::reset_instance_for_tests();
        const QString file = home.filePath(u"config/kestrune/user_settings.json"_s);
        QFile::remove(file);
        MainWindow window;
        QVERIFY(QFile::exists(file));
        QVERIFY(!window.isVisible());
    }

    void widget_tree_and_initial_state() {
        MainWindow window;
        window.reinit_model();
        QCOMPARE(window.objectName(), u"MainWindow"_s);
        QCOMPARE(window.windowTitle(), u"Kestrune"_s);
        // Nothing remembered yet: the opening size, all of a small screen.
        QCOMPARE(window.size(),
                 MainWindow::opening_size(window.screen()->availableGeometry().size()));

        auto *exit = window.findChild<QAction *>(u"actionExit"_s);
        auto *settings = window.findChild<QAction *>(u"actionSettings"_s);
        auto *about = window.findChild<QAction *>(u"actionAbout"_s);
        auto *file = window.findChild<QAction *>(u"actionFile"_s);
        // Stops the test here if a name is not found, before the pointers are used.
        QVERIFY(exit && settings && about && file);
        QCOMPARE(exit->text(), u"&Exit"_s);
        QCOMPARE(exit->shortcut(), QKeySequence(u"Ctrl+Q"_s));
        QCOMPARE(settings->text(), u"&Settings"_s);
        QCOMPARE(settings->toolTip(), u"Settings"_s);
        QCOMPARE(settings->shortcut(), QKeySequence(u"Ctrl+S"_s));
        QCOMPARE(about->text(), u"About"_s);
        QCOMPARE(file->text(), u"File"_s);

        auto *menuFile = window.findChild<QMenu *>(u"menuFile"_s);
        auto *menuHelp = window.findChild<QMenu *>(u"menuHelp"_s);
        auto *cookies = window.findChild<QAction *>(u"actionCookies"_s);
        QVERIFY(cookies);
        auto *address = window.findChild<QAction *>(u"focusAddressAction"_s);
        QVERIFY(address);
        // Exact lists check the order too, and since a separator is also an action, they leave no
        // room for one.
        QCOMPARE(menuFile->actions(), (QList<QAction *>{address, settings, cookies, exit}));
        auto *tools = window.findChild<QAction *>(u"actionTools"_s);
        QVERIFY(tools);
        QCOMPARE(tools->text(), u"Tools…"_s);
        QCOMPARE(menuHelp->actions(), (QList<QAction *>{tools, about}));
        QCOMPARE(window.menuBar()->actions(),
                 (QList<QAction *>{menuFile->menuAction(), menuHelp->menuAction()}));
        // actionFile exists as an action of the window, but none of its menus may list it.
        for (QMenu *menu : window.findChildren<QMenu *>())
            QVERIFY(!menu->actions().contains(file));
        // Every step of the menus has its key, which the menu shows.
        for (const QMenu *menu : {menuFile, menuHelp}) {
            for (const QAction *action : menu->actions())
                QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
        }

        auto *edit = window.findChild<QLineEdit *>(u"chanUrlEdit"_s);
        QCOMPARE(edit->placeholderText(), u"YouTube video, playlist or channel URL"_s);
        QCOMPARE(
            edit->whatsThis(),
            u"<html><head/><body><p>YouTube video, playlist or channel URL</p></body></html>"_s);
        QCOMPARE(edit->focusPolicy(), Qt::StrongFocus);
        // Narrow enough for the window to fit an 800-pixel screen.
        QCOMPARE(edit->minimumSize(), QSize(240, 0));
        QCOMPARE(edit->maximumSize(), QSize(700, 16777215));
        QCOMPARE(edit->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

        auto *fetch = window.findChild<QPushButton *>(u"getVidListButton"_s);
        auto *download = window.findChild<QPushButton *>(u"downloadSelectedVidsButton"_s);
        QCOMPARE(fetch->text(), u"Fetch"_s);
        QVERIFY(fetch->isEnabled());
        QCOMPARE(download->text(), u"Download"_s);
        QVERIFY(!download->isEnabled());

        auto *view = window.findChild<QTreeView *>(u"treeView"_s);
        // Fitting to contents would measure every row on every progress
        // report; the window fits its width itself after each rebuild.
        QCOMPARE(view->sizeAdjustPolicy(), QAbstractScrollArea::AdjustIgnored);
        QVERIFY(view->model());
        QCOMPARE(view->model()->rowCount(), 0);
        QCOMPARE(view->model()->columnCount(), 4);
        const QStringList headers{u"Download?"_s, u"Title"_s, u"Link"_s, u"Progress"_s};
        for (int column = 0; column < 4; ++column)
            QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);

        // Looks for any check box without naming it. That finds Select All because the window is
        // not shown here, so the Sources page with its own check box has not been made.
        auto *selectAll = window.findChild<QCheckBox *>();
        QVERIFY(selectAll);
        QCOMPARE(selectAll->text(), u"Select All"_s);
        QVERIFY(selectAll->isHidden());
        // Below the tabs of the list, under the notices of the library and the
        // queue.
        QCOMPARE(window.ui->verticalLayout->indexOf(selectAll), 4);
    }

    // The address field has the focus at start, so that a paste needs no
    // click; Tab comes back to it and Ctrl+L returns to it from anywhere.
    void the_address_field_is_reachable_from_the_keyboard() {
        MainWindow window;
        window.reinit_model();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        auto *edit = window.findChild<QLineEdit *>(u"chanUrlEdit"_s);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->accessibleName(), u"Address"_s);
        bool came_back = false;
        // The limit of 20 makes a focus chain that never returns to the field fail the check below
        // instead of looping for ever.
        for (int i = 0; i < 20 && !came_back; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            came_back = edit->hasFocus();
        }
        QVERIFY(came_back);
        // The focus is moved away first; with the field already focused, Ctrl+L would seem to work
        // even if it did nothing.
        window.findChild<QWidget *>(u"treeView"_s)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(edit->hasFocus());
    }

    // Tab goes through the window as it reads, skipping what cannot be used
    // now (Stop while nothing is fetched); a notice's buttons come in its
    // place, above the lists, and the tab shown decides which list's
    // controls follow the tabs.
    void tab_goes_through_the_window_in_reading_order_data() {
        QTest::addColumn<bool>("notice");
        QTest::addColumn<int>("tab");
        // The tab chosen once the window is up, when its page is made after
        // the rest of the window.
        QTest::addColumn<bool>("chosen_when_shown");
        QTest::addColumn<QStringList>("expected");
        const QStringList top{u"chanUrlEdit"_s, u"getVidListButton"_s,
                              u"downloadSelectedVidsButton"_s};
        QTest::addRow("videos") << false << 0 << false
                                << top + QStringList{u"qt_tabwidget_tabbar"_s, u"treeView"_s,
                                                     u"selectAllCheckBox"_s};
        QTest::addRow("with a notice")
            << true << 0 << false
            << top + QStringList{u"noticeChoiceButton"_s, u"libraryNoticeClose"_s,
                                 u"qt_tabwidget_tabbar"_s, u"treeView"_s, u"selectAllCheckBox"_s};
        const QStringList downloads =
            top + QStringList{u"qt_tabwidget_tabbar"_s, u"downloadsView"_s, u"pauseAllButton"_s,
                              u"resumeAllButton"_s,     u"atOnceSpinBox"_s, u"pacingComboBox"_s,
                              u"selectAllCheckBox"_s};
        QTest::addRow("downloads") << false << 1 << false << downloads;
        // Expects the very same list as the row before: whether the page is made before or after
        // the rest of the window must not change the Tab order.
        QTest::addRow("downloads, chosen when shown") << false << 1 << true << downloads;
        QTest::addRow("sources, chosen when shown")
            << false << 2 << true
            << top + QStringList{u"qt_tabwidget_tabbar"_s,       u"sourcesView"_s,
                                 u"checkSourceButton"_s,         u"checkAllSourcesButton"_s,
                                 u"downloadNewAtOnceCheckBox"_s, u"checkIntervalSpinBox"_s,
                                 u"selectAllCheckBox"_s};
    }

    void tab_goes_through_the_window_in_reading_order() {
        QFETCH(bool, notice);
        QFETCH(int, tab);
        QFETCH(bool, chosen_when_shown);
        QFETCH(QStringList, expected);
        MainWindow window;
        window.reinit_model();
        window.show_videos({{u"First"_s, u"https://www.youtube.com/watch?v=aaaaaaaaaa1"_s},
                            {u"Second"_s, u"https://www.youtube.com/watch?v=aaaaaaaaaa2"_s}});
        // Tab skips disabled widgets, and Download starts out disabled. With a video ticked, the
        // button is expected in the walk.
        window.model->setData(window.model->index(0, 0), int(Qt::Checked), Qt::CheckStateRole);
        if (notice)
            window.library_notice->show_notice(u"Something to say."_s,
                                               {{u"Choose"_s, u"noticeChoiceButton"_s, {}}});
        if (!chosen_when_shown)
            window.tabs->setCurrentIndex(tab);
        window.show();
        // Keyboard focus needs an active window, not merely an exposed one.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (chosen_when_shown)
            window.tabs->setCurrentIndex(tab);
        auto *edit = window.findChild<QLineEdit *>(u"chanUrlEdit"_s);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The walk starts at the address field and ends when Tab comes back to it. If it never
        // does, the list grows to 21 names and the comparison fails.
        QStringList visited{u"chanUrlEdit"_s};
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            // A spin box takes the focus in its line edit.
            if (focus->objectName() == u"qt_spinbox_lineedit"_s)
                focus = focus->parentWidget();
            if (focus == edit)
                break;
            visited << focus->objectName();
        }
        // Joined into one string, a failure prints both orders in full; comparing the lists would
        // report only the first entry that differs.
        QCOMPARE(visited.join(u' '), expected.join(u' '));
    }

    // The Downloads and Sources pages are made when first shown (here from
    // the keyboard) or soon after the window is up; until then the window
    // still says what they hold: the tab's title counts the queue, and the
    // automatic check reads its interval from the library.
    void pages_made_later_show_what_was_there() {
        MainWindow window;
        window.reinit_model();
        // Written after the window was constructed, so the 6 expected below cannot be a value that
        // was fixed during construction.
        window.library->set_setting(u"sources/check_every_hours"_s, u"6"_s);
        window.show_videos({{u"First"_s, u"https://www.youtube.com/watch?v=aaaaaaaaaa1"_s},
                            {u"Second"_s, u"https://www.youtube.com/watch?v=aaaaaaaaaa2"_s}});
        // The requests take their keys and titles from the model's own rows, so the queue refers
        // to the two videos listed above.
        QList<kestrune::DownloadRequest> paused;
        for (int row = 0; row < 2; ++row)
            paused.append({window.model->row(row).key, window.model->row(row).title});
        window.download_manager->restore(paused, {});
        QCOMPARE(window.tabs->tabText(1), u"Downloads (2)"_s);
        QCOMPARE(window.sources_view->check_interval_hours(), 6);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Moves from the first tab to the second, as a user would with the arrow key, and so has
        // the Downloads page made at once, already holding both queued rows.
        QTest::keyClick(window.tabs->tabBar(), Qt::Key_Right);
        auto *downloads = window.findChild<QTreeView *>(u"downloadsView"_s);
        QVERIFY(downloads && downloads->isVisible());
        QCOMPARE(downloads->model()->rowCount(), 2);
        QCOMPARE(downloads->model()->index(1, 0).data().toString(), u"Second"_s);

        // The page not chosen is there too, once the window has painted.
        QTRY_VERIFY(window.findChild<QSpinBox *>(u"checkIntervalSpinBox"_s));
        auto *interval = window.findChild<QSpinBox *>(u"checkIntervalSpinBox"_s);
        QCOMPARE(interval->value(), 6);
        // From here on the spin box decides the interval: it took over the stored 6, and a change
        // to it must show in check_interval_hours at once.
        interval->setValue(0);
        QCOMPARE(window.sources_view->check_interval_hours(), 0);
    }

    // The File menu's icons come from the desktop's icon theme, which is
    // looked through only once the window is on the screen.
    void menu_icons_are_looked_up_after_the_first_paint() {
        QTemporaryDir themes;
        const QString sized = themes.filePath(u"kestrune-test/16"_s);
        QVERIFY(QDir().mkpath(sized));
        // A minimal theme: an index naming a single directory of 16-pixel icons, which holds one
        // red square under each of two icon names.
        QFile index(themes.filePath(u"kestrune-test/index.theme"_s));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Test\nDirectories=16\n\n[16]\nSize=16\n");
        index.close();
        QImage square(16, 16, QImage::Format_ARGB32);
        square.fill(Qt::red);
        for (const QString &name : {u"system-log-out"_s, u"document-properties"_s})
            QVERIFY(square.save(sized + u'/' + name + u".png"_s));
        const QStringList paths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        // The theme settings belong to the whole process, so they are put back even when a check
        // returns early. The guard is declared after the directory and the saved values, so it
        // runs while they still exist.
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(paths);
            QIcon::setThemeName(theme);
        });
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(u"kestrune-test"_s);

        MainWindow window;
        // The theme is already in force at this point, so an empty icon means that the look-up has
        // not happened yet, not that the icon is missing.
        QVERIFY(window.ui->actionExit->icon().isNull());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.ui->actionExit->icon().isNull());
        // Checked without waiting: once the Exit icon is there, the Settings icon must have been
        // set along with it.
        QVERIFY(!window.ui->actionSettings->icon().isNull());
    }

    void centring_truncates_toward_zero_data() {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("expected");
        QTest::addRow("even") << QSize(1366, 768) << QSize(640, 480) << QPoint(363, 144);
        // 1365 - 640 = 725 and half of that is 362.5, which becomes 362; 767 - 480 = 287 gives
        // 143.5, which becomes 143.
        QTest::addRow("half dropped") << QSize(1365, 767) << QSize(640, 480) << QPoint(362, 143);
        // A window larger than the space gets a negative origin: 740 - 781 = -41, half of it
        // -20.5, which becomes -20. Rounding down would give -21. The height halves evenly, -38 to
        // -19.
        QTest::addRow("negative half") << QSize(740, 600) << QSize(781, 638) << QPoint(-20, -19);
    }

    void centring_truncates_toward_zero() {
        QFETCH(QSize, available);
        QFETCH(QSize, window);
        QFETCH(QPoint, expected);
        QCOMPARE(MainWindow::centred_origin(available, window), expected);
    }

    void error_dialog_enables_fetch_however_closed_data() {
        QTest::addColumn<bool>("escape");
        QTest::addRow("ok") << false;
        QTest::addRow("escape") << true;
    }

    void error_dialog_enables_fetch_however_closed() {
        QFETCH(bool, escape);
        MainWindow window;
        window.reinit_model();
        auto *fetch = window.findChild<QPushButton *>(u"getVidListButton"_s);
        // Disabled by hand so that finding the button enabled at the end proves that closing the
        // dialog did it.
        fetch->setEnabled(false);

        QString title, text;
        // Title and text are copied while the dialog is open, so the checks after it has closed do
        // not touch the dialog itself.
        on_next_modal<CustomDialog>([&, escape](CustomDialog *dialog) {
            title = dialog->windowTitle();
            text = dialog->findChild<QLabel *>()->text();
            QVERIFY(!fetch->isEnabled());
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        // Returns only when the dialog has been closed, by the lambda queued above.
        window.display_error_dialog(u"Please check your URL"_s);
        QCOMPARE(title, u"URL error"_s);
        QCOMPARE(text, u"Please check your URL"_s);
        QVERIFY(fetch->isEnabled());
    }

    void window_icon_has_every_small_size() {
        MainWindow window;
        const QIcon icon = window.windowIcon();
        QVERIFY(!icon.isNull());
        for (const int side : {16, 32, 48, 64, 128}) {
            QVERIFY2(icon.availableSizes().contains(QSize(side, side)),
                     qPrintable(QString::number(side)));
            // QIcon does not scale a pixmap up, so a full-size result needs an image at least that
            // large; the check before it asks for one of exactly this size.
            QCOMPARE(icon.pixmap(QSize(side, side)).size(), QSize(side, side));
        }
    }

    // The start's first paint fills on one thread; every later paint has the
    // pool's whole count again, also where the window never paints.
    void fill_threads_come_back_after_the_first_paint_data() {
        QTest::addColumn<bool>("shown");
        QTest::addRow("painted") << true;
        QTest::addRow("never shown") << false;
    }

    void fill_threads_come_back_after_the_first_paint() {
        QFETCH(bool, shown);
        QThreadPool *pool = QThreadPool::globalInstance();
        const int machine_threads = pool->maxThreadCount();
        // A fixed count makes the result the same on every machine: 4 before the call, 1 right
        // after it, 4 again at the end. On a single-core machine the default could not be told
        // from the reduced count.
        pool->setMaxThreadCount(4);
        QWidget window;
        window.resize(300, 200);
        kestrune::fill_on_one_thread_until_painted(&window);
        QCOMPARE(pool->maxThreadCount(), 1);
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // For the window that is never shown no paint event can trigger this, so the count has to
        // come back by another way within the macro's time limit.
        QTRY_COMPARE(pool->maxThreadCount(), 4);
        // The pool is global, so the machine's own count is put back for the tests that follow.
        pool->setMaxThreadCount(machine_threads);
    }

    void about_dialog_is_built_once_and_closes_on_ok() {
        MainWindow window;
        window.reinit_model();
        // Built when first asked for, not at start-up.
        QVERIFY(!window.about_dialog);
        QVERIFY(QFile::exists(u":/images/icon.png"_s));

        QDialog *first = nullptr;
        // The first round builds the dialog and the second must show the same object again, which
        // the comparison with `first` checks.
        for (int round = 0; round < 2; ++round) {
            QDialog *shown = nullptr;
            on_next_modal<QDialog>([&](QDialog *dialog) {
                shown = dialog;
                window.about_ui->aboutOkButton->click();
            });
            // Blocks until the queued lambda has clicked OK.
            window.findChild<QAction *>(u"actionAbout"_s)->trigger();
            if (round == 0)
                first = window.about_dialog.get();
            QCOMPARE(shown, first);
            QVERIFY(!first->isVisible());
            QVERIFY(window.about_ui->aboutLabel->openExternalLinks());
        }
        QCOMPARE(first->windowTitle(), u"About"_s);
        QVERIFY(window.about_ui->aboutLabel->text().contains(u"Kestrune"_s));
        QVERIFY(window.about_ui->aboutLabel->text().contains(QStringLiteral(KESTRUNE_VERSION)));
        QVERIFY(window.about_ui->label->text().contains(u":/images/icon.png"_s));
    }

    // The link is drawn in the palette's link colour, so that it stays
    // readable on a dark palette.
    void about_link_takes_its_colour_from_the_palette() {
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Link, QColor(0, 200, 0));
        // Set before the window and its dialog are made, so both are built under the green link
        // colour.
        QApplication::setPalette(palette);
        MainWindow window;
        on_next_modal<QDialog>([&](QDialog *) { window.about_ui->aboutOkButton->click(); });
        window.show_about_dialog();
        // The dialog is closed by now, but grab renders the label whether it is visible or not.
        // The old palette can therefore return right after it.
        const QImage image = window.about_ui->aboutLabel->grab().toImage();
        QApplication::setPalette(before);
        int link_pixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // Counts pixels close to the pure link colour (0, 200, 0). Blended edge pixels
                // drop out: halfway to white is about (127, 227, 127), too much red and blue, and
                // halfway to black is (0, 100, 0), too little green.
                if (colour.green() > 120 && colour.red() < 90 && colour.blue() < 90)
                    ++link_pixels;
            }
        }
        QVERIFY2(link_pixels > 10, qPrintable(QString::number(link_pixels)));
    }

    void ctrl_q_ends_the_event_loop_with_status_zero() {
        MainWindow window;
        window.reinit_model();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Queued so that the key arrives once exec is running; a request to quit made before that
        // would have no effect on the loop.
        QTimer::singleShot(0, &window,
                           [&window] { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        // If the shortcut does nothing, the loop ends after ten seconds with 99, and the
        // comparison with 0 fails instead of the test hanging.
        connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        failsafe.start(10000);
        QCOMPARE(QApplication::exec(), 0);
    }
};

QTEST_MAIN(TestMainWindowShell)
#include "tst_mainwindow_shell.moc"
