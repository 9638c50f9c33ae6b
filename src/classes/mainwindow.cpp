#include "classes/mainwindow.h"

#include "classes/checkbox.h"
#include "classes/dialogs.h"
#include "classes/downloads_view.h"
#include "classes/progress_delegate.h"
#include "classes/settings_manager.h"
#include "classes/tools_dialog.h"
#include "classes/video_table_model.h"
#include "platform/app_paths.h"
#include "ui_about.h"
#include "ui_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStatusBar>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent) {
    // From the compiled resource: an icon file beside the program would go
    // through every image plugin at each start. Only the sizes a title bar or
    // task bar shows: decoding the 500-pixel artwork took longer than
    // building the rest of the window.
    QIcon icon;
    for (int side : {16, 32, 48, 64, 128})
        icon.addFile(u":/images/icon-%1.png"_s.arg(side), QSize(side, side));
    setWindowIcon(icon);

    ui = std::make_unique<Ui_MainWindow>();
    ui->setupUi(this);
    place_on_screen();

    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::show_about_dialog);
    connect(ui->actionSettings, &QAction::triggered, this, &MainWindow::showSettingsDialog);
    connect(ui->actionTools, &QAction::triggered, this, &MainWindow::showToolsDialog);
    connect(ui->downloadSelectedVidsButton, &QPushButton::clicked, this, &MainWindow::dl_vids);

    download_manager = std::make_unique<kestrune::DownloadManager>();
    model = std::make_unique<VideoTableModel>(download_manager.get());
    connect(download_manager.get(), &kestrune::DownloadManager::jobChanged, model.get(),
            &VideoTableModel::follow_job);
    connect(download_manager.get(), &kestrune::DownloadManager::summaryChanged, this,
            &MainWindow::update_queue_summary);
    connect(download_manager.get(), &kestrune::DownloadManager::batchEnded, this,
            &MainWindow::notify_batch_end);
    connect(download_manager.get(), &kestrune::DownloadManager::downloadFailed, this,
            &MainWindow::remind_tool_notice);
    library = std::make_unique<kestrune::LibraryStore>();
    library->follow(download_manager.get());
    DownloadsView::apply_settings(*download_manager, *library);
    set_up_tabs();

    connect(ui->actionExit, &QAction::triggered, this, &MainWindow::exit);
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

    selectAllCheckBox = new QCheckBox(u"Select All"_s, this);
    selectAllCheckBox->hide();
    ui->verticalLayout->addWidget(selectAllCheckBox);
    connect(selectAllCheckBox, &QCheckBox::stateChanged, this,
            &MainWindow::onSelectAllStateChanged);

    listing_batch_timer.setSingleShot(true);
    connect(&listing_batch_timer, &QTimer::timeout, this, &MainWindow::add_listed_rows);

    progress_delegate = std::make_unique<ProgressDelegate>();
    ui->treeView->setItemDelegateForColumn(video_columns::PROGRESS, progress_delegate.get());
    set_up_table_view();

    plain_window_title = windowTitle();
    queue_summary_label = new QLabel(this);
    queue_summary_label->setObjectName(u"queueSummaryLabel"_s);
    statusBar()->addPermanentWidget(queue_summary_label);
    set_up_library();

    // The address field first: a paste right after start goes there.
    ui->chanUrlEdit->setFocus();
    auto *to_address = new QAction(this);
    to_address->setObjectName(u"focusAddressAction"_s);
    to_address->setShortcut(QKeySequence(u"Ctrl+L"_s));
    to_address->setShortcutContext(Qt::WindowShortcut);
    connect(to_address, &QAction::triggered, this, [this] {
        ui->chanUrlEdit->setFocus(Qt::ShortcutFocusReason);
        ui->chanUrlEdit->selectAll();
    });
    addAction(to_address);
    ui->treeView->setAccessibleName(u"Videos"_s);
    ui->fetchBusyIndicator->setAccessibleName(u"Fetching"_s);
}

MainWindow::~MainWindow() {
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

// Window size and place, kept beside the settings file but apart from it:
// the settings file's form stays as it is.
QString geometry_file() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/kestrune/window.ini"_s;
}

} // namespace

void MainWindow::place_on_screen() {
    QSettings saved(geometry_file(), QSettings::IniFormat);
    const QRect remembered = saved.value(u"window/geometry"_s).toRect();
    const QScreen *target =
        remembered.isValid() ? QGuiApplication::screenAt(remembered.center()) : nullptr;
    if (target) {
        setGeometry(remembered);
    } else {
        target = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!target)
            return;
        // The designed size, or the available area where that is smaller.
        resize(size().boundedTo(target->availableGeometry().size()));
        setGeometry(QRect(target->availableGeometry().topLeft() +
                              centred_origin(target->availableGeometry().size(), size()),
                          size()));
    }
    const QRect fitted = fitted_into(geometry(), target->availableGeometry());
    if (fitted != geometry())
        setGeometry(fitted);
}

void MainWindow::remember_geometry() {
    // A window never shown has no place of its own to keep.
    if (!isVisible())
        return;
    QSettings saved(geometry_file(), QSettings::IniFormat);
    saved.setValue(u"window/geometry"_s, geometry());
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
    CustomDialog dialog(u"URL error"_s, message, details);
    dialog.exec();
    ui->getVidListButton->setEnabled(true);
}

void MainWindow::exit() {
    QApplication::quit();
}
