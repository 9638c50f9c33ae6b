#pragma once

#include "classes/progress_report.h"
#include "classes/video_entry.h"

#include <QMainWindow>
#include <QSemaphore>

#include <memory>

class CheckBoxDelegate;
class QCheckBox;
class QDialog;
class QStandardItem;
class QStandardItemModel;
class SettingsManager;
class Ui_MainWindow;
class Ui_aboutDialog;

class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Top-left corner that centres a window of the given size in the given
    // available area. Halves are truncated toward zero, negative ones too.
    static QPoint centred_origin(const QSize &available, const QSize &window);

    void center_on_screen();
    void reinit_model();

public Q_SLOTS:
    void show_about_dialog();
    void display_error_dialog(const QString &message);
    void exit();

    // Video table
public Q_SLOTS:
    void populate_window_list();
    void onSelectAllStateChanged(int state);
    void update_download_button_state();
    void update_progress(const ProgressReport &report);

public:
    void autoAdjustWindowWidth();
    // The fitted window width: the total, capped at half the screen width,
    // made whole by truncation toward zero (a cap of 682.5 gives 682).
    static int fitted_width(int total, int screen_width);
    // Installs a fresh delegate on column 0, then releases the one it replaced.
    void install_check_box_delegate();
    std::unique_ptr<CheckBoxDelegate> check_box_delegate;

private:
    // Set while Select All changes many rows, so that the "Download" state is
    // worked out once at the end instead of after each of the changes.
    bool bulk_check_change = false;

public:
    // Download workers share this with the GUI thread: at most three engine
    // runs at a time.
    QSemaphore download_semaphore{3};
    std::unique_ptr<Ui_MainWindow> ui;
    std::unique_ptr<QDialog> about_dialog;
    std::unique_ptr<Ui_aboutDialog> about_ui;
    VideoList video_entries;
    QList<int> vid_dl_indexes;
    QMap<QString, QString> dl_path_correspondences;
    std::unique_ptr<QStandardItemModel> model;
    SettingsManager *settings_manager = nullptr;
    QCheckBox *selectAllCheckBox = nullptr;
    QStandardItem *rootItem = nullptr;
};
