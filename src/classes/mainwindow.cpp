#include "classes/mainwindow.h"

#include "classes/checkbox.h"
#include "classes/dialogs.h"
#include "classes/download_thread.h"
#include "classes/progress_delegate.h"
#include "classes/settings_manager.h"
#include "platform/app_paths.h"
#include "ui_about.h"
#include "ui_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent) {
    // The icon file lies in the application root; a missing or unreadable
    // file simply leaves the window without an icon of its own.
    const QFileInfo icon(QDir(kestrune::application_root()).absoluteFilePath(u"icon.png"_s));
    setWindowIcon(QIcon(icon.canonicalFilePath().isEmpty() ? icon.absoluteFilePath()
                                                           : icon.canonicalFilePath()));

    ui = std::make_unique<Ui_MainWindow>();
    // Centred with the geometry a new top-level widget has now, before the
    // layout gives it its real size: the corner stays where this puts it.
    center_on_screen();
    ui->setupUi(this);

    about_dialog = std::make_unique<QDialog>();
    about_ui = std::make_unique<Ui_aboutDialog>();
    about_ui->setupUi(about_dialog.get());

    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::show_about_dialog);
    connect(ui->actionSettings, &QAction::triggered, this, &MainWindow::showSettingsDialog);
    connect(ui->downloadSelectedVidsButton, &QPushButton::clicked, this, &MainWindow::dl_vids);

    model = std::make_unique<QStandardItemModel>();

    connect(ui->actionExit, &QAction::triggered, this, &MainWindow::exit);
    connect(ui->getVidListButton, &QPushButton::clicked, this, &MainWindow::show_vid_list);

    install_check_box_delegate();

    connect(model.get(), &QStandardItemModel::itemChanged, this,
            &MainWindow::update_download_button_state);
    update_download_button_state();

    settings_manager = &SettingsManager::instance();

    selectAllCheckBox = new QCheckBox(u"Select All"_s, this);
    selectAllCheckBox->hide();
    ui->verticalLayout->addWidget(selectAllCheckBox);
    connect(selectAllCheckBox, &QCheckBox::stateChanged, this,
            &MainWindow::onSelectAllStateChanged);

    // A listing can take minutes; Stop ends it with what was found so far.
    stopButton = new QPushButton(u"Stop"_s, this);
    stopButton->setObjectName(u"stopButton"_s);
    stopButton->hide();
    ui->gridLayout->addWidget(stopButton, 0, 3);
    connect(stopButton, &QPushButton::clicked, this, &MainWindow::stop_listing);
    listing_batch_timer.setSingleShot(true);
    connect(&listing_batch_timer, &QTimer::timeout, this, &MainWindow::add_listed_rows);

    progress_delegate = std::make_unique<ProgressDelegate>();
    ui->treeView->setItemDelegateForColumn(3, progress_delegate.get());
}

MainWindow::~MainWindow() {
    stop_downloads();
    stop_list_workers();
    // The view must let go of the model before the model goes.
    ui->treeView->setModel(nullptr);
    ui->treeView->setItemDelegateForColumn(0, nullptr);
    ui->treeView->setItemDelegateForColumn(3, nullptr);
}

QPoint MainWindow::centred_origin(const QSize &available, const QSize &window) {
    // Integer division in C++ truncates toward zero, which is the rounding
    // wanted for both positive and negative halves.
    return {(available.width() - window.width()) / 2, (available.height() - window.height()) / 2};
}

void MainWindow::center_on_screen() {
    const QScreen *screen = QApplication::primaryScreen();
    if (!screen)
        return;
    move(centred_origin(screen->availableGeometry().size(), geometry().size()));
}

void MainWindow::reinit_model() {
    model->clear();
    rootItem = model->invisibleRootItem();
    model->setHorizontalHeaderLabels({u"Download?"_s, u"Title"_s, u"Link"_s, u"Progress"_s});
    ui->treeView->setModel(model.get());
    selectAllCheckBox->hide();
}

void MainWindow::show_about_dialog() {
    about_ui->aboutLabel->setOpenExternalLinks(true);
    connect(about_ui->aboutOkButton, &QPushButton::clicked, about_dialog.get(), &QDialog::accept,
            Qt::UniqueConnection);
    about_dialog->exec();
}

void MainWindow::display_error_dialog(const QString &message) {
    display_failure_dialog(message, {});
}

void MainWindow::display_failure_dialog(const QString &message, const QString &details) {
    CustomDialog dialog(u"URL error"_s, message, details);
    dialog.exec();
    ui->getVidListButton->setEnabled(true);
}

void MainWindow::exit() {
    QApplication::quit();
}
