#include "classes/mainwindow.h"

#include "classes/accessibility.h"
#include "classes/checkbox.h"
#include "classes/dialogs.h"
#include "classes/downloads_view.h"
#include "classes/first_paint.h"
#include "classes/lazy_page.h"
#include "classes/notice_bar.h"
#include "classes/progress_delegate.h"
#include "classes/settings_manager.h"
#include "classes/sources_view.h"
#include "classes/tools_dialog.h"
#include "classes/video_table_model.h"
#include "platform/app_paths.h"
#include "ui_about.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent) {
    // Meanwhile a thread of its own reads the settings file and opens the
    // library (loading the SQLite driver, a plugin, first), which are needed
    // once the widgets are built, and decodes the window's icon, whose first
    // read looks through every image plugin: on a busy machine the window's
    // thread does not wait its turn for them. From the compiled resource: an
    // icon file beside the program would go through every image plugin at
    // each start. Only the sizes a title bar or task bar shows: decoding the
    // 500-pixel artwork took longer than building the rest of the window. It
    // also has the global thread pool make its first thread, which painting's
    // large fills run on: the first paint does not wait for its making.
    static constexpr std::array ICON_SIDES{16, 32, 48, 64, 128};
    auto icon_images = std::make_shared<std::array<QImage, ICON_SIDES.size()>>();
    auto library_opened = std::make_shared<std::promise<std::unique_ptr<kestrune::LibraryStore>>>();
    std::future<std::unique_ptr<kestrune::LibraryStore>> library_ahead =
        library_opened->get_future();
    plugin_loader.reset(
        QThread::create([icon_images, library_opened, window_thread = QThread::currentThread()] {
            SettingsManager::instance();
            kestrune::LibraryStore::load_driver();
            library_opened->set_value(kestrune::LibraryStore::open_for(window_thread));
            // In the form a pixmap takes over as it is, without converting
            // it on the window's thread.
            for (std::size_t i = 0; i < ICON_SIDES.size(); ++i)
                (*icon_images)[i] = QImage(u":/images/icon-%1.png"_s.arg(ICON_SIDES[i]))
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QThreadPool::globalInstance()->start([] {});
        }));
    plugin_loader->start();

    ui = std::make_unique<Ui_MainWindow>();
    ui->setupUi(this);

    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::show_about_dialog);
    connect(ui->actionSettings, &QAction::triggered, this, &MainWindow::showSettingsDialog);
    connect(ui->actionTools, &QAction::triggered, this, &MainWindow::showToolsDialog);
    connect(ui->downloadSelectedVidsButton, &QPushButton::clicked, this, &MainWindow::dl_vids);

    download_manager = std::make_unique<kestrune::DownloadManager>();
    model = std::make_unique<VideoTableModel>(download_manager.get());
    connect(download_manager.get(), &kestrune::DownloadManager::jobChanged, model.get(),
            &VideoTableModel::follow_job);
    connect(download_manager.get(), &kestrune::DownloadManager::jobsQueued, model.get(),
            &VideoTableModel::follow_jobs);
    connect(download_manager.get(), &kestrune::DownloadManager::summaryChanged, this,
            &MainWindow::update_queue_summary);
    connect(download_manager.get(), &kestrune::DownloadManager::batchEnded, this,
            &MainWindow::notify_batch_end);
    connect(download_manager.get(), &kestrune::DownloadManager::downloadFailed, this,
            &MainWindow::remind_tool_notice);
    library = library_ahead.get();
    place_on_screen();
    library->follow(download_manager.get());
    DownloadsView::apply_settings(*download_manager, *library);
    set_up_tabs();

    connect(ui->actionExit, &QAction::triggered, this, &MainWindow::exit_asking);
    connect(ui->getVidListButton, &QPushButton::clicked, this, &MainWindow::show_vid_list);
    connect(ui->stopButton, &QPushButton::clicked, this, &MainWindow::stop_fetch);
    // Enter in the address field is a press of Fetch, when Fetch can be pressed.
    connect(ui->chanUrlEdit, &QLineEdit::returnPressed, ui->getVidListButton, &QPushButton::click);
    show_fetch_busy(false);
    // A link dropped anywhere on the window is fetched; the field itself
    // would only insert the text where it falls.
    setAcceptDrops(true);
    ui->chanUrlEdit->setAcceptDrops(false);

    install_check_box_delegate();

    // Only a tick can change whether "Download" has anything to do; progress
    // texts change far more often.
    connect(model.get(), &VideoTableModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
                    return;
                update_download_button_state();
                // Select All follows the ticks once none is left.
                if (!model->any_ticked() && selectAllCheckBox->isChecked()) {
                    const QSignalBlocker quiet(selectAllCheckBox);
                    selectAllCheckBox->setChecked(false);
                }
            });
    update_download_button_state();

    settings_manager = &SettingsManager::instance();

    selectAllCheckBox = new QCheckBox(tr("Select All"), this);
    selectAllCheckBox->hide();
    ui->verticalLayout->addWidget(selectAllCheckBox);
    connect(selectAllCheckBox, &QCheckBox::stateChanged, this,
            &MainWindow::onSelectAllStateChanged);

    listing_batch_timer.setSingleShot(true);
    connect(&listing_batch_timer, &QTimer::timeout, this, &MainWindow::add_listed_rows);
    connect(model.get(), &VideoTableModel::diskRead, this, [this] {
        if (listing_job != 0)
            add_listed_rows();
    });

    progress_delegate = std::make_unique<ProgressDelegate>();
    ui->treeView->setItemDelegateForColumn(video_columns::PROGRESS, progress_delegate.get());
    set_up_table_view();

    plain_window_title = windowTitle();
    queue_summary_label = new QLabel(this);
    queue_summary_label->setObjectName(u"queueSummaryLabel"_s);
    statusBar()->addPermanentWidget(queue_summary_label);
    set_up_library();
    // The pages out of view are made once the window is on the screen, behind
    // what its first paint sets going (the offer of unfinished downloads, the
    // tool check): this second queued call lands after theirs.
    kestrune::after_first_paint(this, [this] {
        // Shown only in the open File menu; looked up in the desktop's icon
        // theme, a search of its folders that took about 3 ms under X11.
        ui->actionExit->setIcon(QIcon::fromTheme(u"system-log-out"_s));
        ui->actionSettings->setIcon(QIcon::fromTheme(u"document-properties"_s));
        QTimer::singleShot(0, this, [this] {
            downloads_view->build_now();
            sources_view->build_now();
        });
    });

    // The address field first: a paste right after start goes there.
    ui->chanUrlEdit->setFocus();
    auto *to_address = new QAction(tr("Go to &Address"), this);
    to_address->setObjectName(u"focusAddressAction"_s);
    to_address->setShortcut(QKeySequence(u"Ctrl+L"_s));
    to_address->setShortcutContext(Qt::WindowShortcut);
    connect(to_address, &QAction::triggered, this, [this] {
        ui->chanUrlEdit->setFocus(Qt::ShortcutFocusReason);
        ui->chanUrlEdit->selectAll();
    });
    addAction(to_address);
    ui->menuFile->insertAction(ui->menuFile->actions().value(0), to_address);
    set_up_keyboard_and_names();

    plugin_loader->wait();
    QIcon icon;
    for (std::size_t i = 0; i < ICON_SIDES.size(); ++i)
        icon.addPixmap(QPixmap::fromImage(std::move((*icon_images)[i])));
    setWindowIcon(icon);
}

void MainWindow::set_up_keyboard_and_names() {
    // Every menu step has its key, which the menu shows beside it.
    ui->actionTools->setShortcut(QKeySequence(u"Ctrl+T"_s));
    ui->actionAbout->setShortcut(QKeySequence::HelpContents);
    // The buttons' keys, told in their tool tips.
    ui->downloadSelectedVidsButton->setShortcut(QKeySequence(u"Ctrl+D"_s));
    ui->downloadSelectedVidsButton->setToolTip(tr("Download the ticked videos (Ctrl+D)"));
    ui->stopButton->setShortcut(QKeySequence(Qt::Key_Escape));
    ui->stopButton->setToolTip(tr("Stop the fetch in progress (Esc)"));
    ui->getVidListButton->setToolTip(tr("List the videos at the address (Enter)"));

    ui->treeView->setAccessibleName(tr("Videos"));
    ui->treeView->setAccessibleDescription(
        tr("The videos found at the address. Space ticks or unticks the selected rows; the "
           "Menu key opens the steps for them."));
    ui->fetchBusyIndicator->setAccessibleName(tr("Fetching"));
    ui->getVidListButton->setAccessibleDescription(tr("Lists the videos at the address"));
    ui->stopButton->setAccessibleDescription(tr("Stops the fetch in progress"));
    ui->downloadSelectedVidsButton->setAccessibleDescription(tr("Downloads the ticked videos"));
    selectAllCheckBox->setObjectName(u"selectAllCheckBox"_s);
    selectAllCheckBox->setAccessibleDescription(tr("Ticks every video not downloaded yet"));
    tabs->setAccessibleName(tr("Lists"));
    statusBar()->setAccessibleName(tr("Status"));
    // A message in the status bar is read out as it comes.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &message) {
        if (!message.isEmpty())
            announce(statusBar(), message);
        else
            statusBar()->setAccessibleName(tr("Status"));
    });
    // The queue's summary is a label, whose changes Qt tells by itself.
    qApp->installEventFilter(new ToolTipWrapper(this));
    open_menu_from_keyboard(ui->treeView);

    // The tab widget hands its focus to its tab bar, which has its place
    // above; left in the chain it would lead Tab back up from the list.
    // (The tab widget gives its policy to the bar, which keeps its own; and
    // as the bar's proxy it would be reached in its own place.)
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->setFocusProxy(nullptr);
    tabs->tabBar()->setFocusPolicy(Qt::TabFocus);
    order_tab_chain();
    // A page made later brings controls of its own.
    for (LazyPage *page :
         {static_cast<LazyPage *>(downloads_view), static_cast<LazyPage *>(sources_view)})
        connect(page, &LazyPage::pageBuilt, this, &MainWindow::order_tab_chain);
}

void MainWindow::order_tab_chain() {
    // Tab goes through the window as it reads: the address row, the notices
    // (their buttons join when they show), the tabs and the list in view,
    // then what lies below the list.
    QList<QWidget *> reading_order{ui->chanUrlEdit,
                                   ui->getVidListButton,
                                   ui->stopButton,
                                   ui->downloadSelectedVidsButton,
                                   library_notice->close_button(),
                                   queue_notice->close_button(),
                                   tabs->tabBar(),
                                   ui->treeView};
    // The tab pages' own controls in their order; only the page shown is
    // reached. A page made after the window has its controls at the chain's
    // end, so the whole chain is looked through for them.
    for (QWidget *page :
         {static_cast<QWidget *>(downloads_view), static_cast<QWidget *>(sources_view)}) {
        for (QWidget *each = nextInFocusChain(); each != this; each = each->nextInFocusChain()) {
            if ((each->focusPolicy() & Qt::TabFocus) && page->isAncestorOf(each))
                reading_order.append(each);
        }
    }
    reading_order.append(selectAllCheckBox);
    // Whatever else takes the focus follows, in the order it had: every
    // such widget gets its place, so that no stray one leads back up.
    for (QWidget *each = nextInFocusChain(); each != this; each = each->nextInFocusChain()) {
        if ((each->focusPolicy() & Qt::TabFocus) && !reading_order.contains(each))
            reading_order.append(each);
    }
    for (qsizetype i = 1; i < reading_order.size(); ++i)
        QWidget::setTabOrder(reading_order.at(i - 1), reading_order.at(i));
}

MainWindow::~MainWindow() {
    plugin_loader->wait();
    remember_geometry();
    stop_downloads();
    // The manager's last signals must not reach a window half gone.
    download_manager->disconnect(this);
    stop_list_workers();
    // The view must let go of the model before the model goes.
    ui->treeView->setModel(nullptr);
    ui->treeView->setItemDelegateForColumn(video_columns::CHECK, nullptr);
    ui->treeView->setItemDelegateForColumn(video_columns::PROGRESS, nullptr);
}

QPoint MainWindow::centred_origin(const QSize &available, const QSize &window) {
    // Integer division in C++ truncates toward zero, which is the rounding
    // wanted for both positive and negative halves.
    return {(available.width() - window.width()) / 2, (available.height() - window.height()) / 2};
}

void MainWindow::center_on_screen() {
    const QScreen *shown_on = screen();
    if (!shown_on)
        return;
    const QRect available = shown_on->availableGeometry();
    move(available.topLeft() + centred_origin(available.size(), frameGeometry().size()));
}

QRect MainWindow::fitted_into(const QRect &wanted, const QRect &available) {
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(available.size()));
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

void MainWindow::keep_on_screen() {
    const QScreen *shown_on = screen();
    if (!shown_on)
        return;
    const QRect frame = frameGeometry();
    const QRect fitted = fitted_into(frame, shown_on->availableGeometry());
    if (fitted.size() != frame.size())
        resize(size() - (frame.size() - fitted.size()));
    if (fitted.topLeft() != frame.topLeft())
        move(fitted.topLeft());
}

namespace {

// The window's size and place, in the library: the settings file's bytes stay
// as they are.
const QString GEOMETRY_KEY = u"window/geometry"_s;

QString rect_text(const QRect &rect) {
    return u"%1 %2 %3 %4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QRect rect_of(const QString &text) {
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return {};
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return {};
    }
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

} // namespace

QSize MainWindow::opening_size(const QSize &available) {
    // Two thirds of the screen, but never under 800 x 600 where the screen
    // has that room: smaller, a table shows too little of each title. Past
    // 1000 x 760 the titles gain little and the window hides what the user
    // keeps beside it.
    const int width = std::max(std::min(available.width(), 800), available.width() * 2 / 3);
    const int height = std::max(std::min(available.height(), 600), available.height() * 2 / 3);
    return {std::min(width, 1000), std::min(height, 760)};
}

void MainWindow::place_on_screen() {
    const QRect remembered = rect_of(library->setting(GEOMETRY_KEY));
    const QScreen *target =
        remembered.isValid() ? QGuiApplication::screenAt(remembered.center()) : nullptr;
    if (target) {
        setGeometry(remembered);
    } else {
        target = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!target)
            return;
        const QRect available = target->availableGeometry();
        resize(opening_size(available.size()));
        setGeometry(QRect(available.topLeft() + centred_origin(available.size(), size()), size()));
    }
    const QRect fitted = fitted_into(geometry(), target->availableGeometry());
    if (fitted != geometry())
        setGeometry(fitted);
}

void MainWindow::remember_geometry() {
    // A window never shown has no place of its own to keep.
    if (!isVisible())
        return;
    library->set_setting(GEOMETRY_KEY, rect_text(geometry()));
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // The frame around the window is known only once the window exists.
    if (!event->spontaneous())
        keep_on_screen();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event) {
    const QMimeData *data = event->mimeData();
    const QString text = data->hasUrls() && !data->urls().isEmpty()
                             ? data->urls().constFirst().toString()
                             : data->text().section(u'\n', 0, 0);
    if (text.trimmed().isEmpty())
        return;
    event->acceptProposedAction();
    ui->chanUrlEdit->setText(text.trimmed());
    if (ui->getVidListButton->isEnabled())
        show_vid_list();
}

void MainWindow::reinit_model() {
    model->set_rows({});
    if (ui->treeView->model() != model.get())
        ui->treeView->setModel(model.get());
    selectAllCheckBox->hide();
}

void MainWindow::show_about_dialog() {
    // Built on first use: most runs never open it, and building it costs
    // start-up time.
    if (!about_dialog) {
        about_dialog = std::make_unique<QDialog>();
        about_ui = std::make_unique<Ui_aboutDialog>();
        about_ui->setupUi(about_dialog.get());
    }
    about_ui->aboutLabel->setOpenExternalLinks(true);
    connect(about_ui->aboutOkButton, &QPushButton::clicked, about_dialog.get(), &QDialog::accept,
            Qt::UniqueConnection);
    show_about_tools();
    about_dialog->exec();
}

void MainWindow::display_error_dialog(const QString &message) {
    display_failure_dialog(message, {});
}

void MainWindow::display_failure_dialog(const QString &message, const QString &details) {
    fetch_error_shown = true;
    CustomDialog dialog(tr("URL error"), message, details);
    dialog.exec();
    ui->getVidListButton->setEnabled(true);
}

void MainWindow::exit() {
    // Qt closes the windows on its way out: the close that follows is no
    // question any more.
    quit_decided = true;
    QApplication::quit();
}

namespace {

const QString ASK_BEFORE_QUIT_KEY = u"window/ask_before_quit"_s;

} // namespace

void MainWindow::exit_asking() {
    if (may_quit())
        exit();
}

bool MainWindow::may_quit() {
    const kestrune::QueueSummary now = download_manager->summary();
    if (now.running + now.queued == 0 || library->setting(ASK_BEFORE_QUIT_KEY) == u"0"_s)
        return true;
    QMessageBox question(QMessageBox::Question, plain_window_title,
                         tr("Downloads are running. Quit and stop them?"), QMessageBox::NoButton,
                         this);
    question.setObjectName(u"quitQuestion"_s);
    question.setInformativeText(
        tr("What is downloaded so far is kept, and the downloads go on from there next time."));
    QPushButton *quit = question.addButton(tr("Quit"), QMessageBox::AcceptRole);
    quit->setObjectName(u"quitButton"_s);
    question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(quit);
    auto *silence = new QCheckBox(tr("Don't ask again"), &question);
    silence->setObjectName(u"dontAskAgainCheckBox"_s);
    question.setCheckBox(silence);
    question.exec();
    if (question.clickedButton() != quit)
        return false;
    if (silence->isChecked())
        library->set_setting(ASK_BEFORE_QUIT_KEY, u"0"_s);
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // The title bar's button asks; the close that Exit or a signal to end
    // the program leads to was decided already.
    if (!quit_decided && !may_quit()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
