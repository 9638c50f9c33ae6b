#pragma once

#include "classes/progress_report.h"
#include "classes/video_entry.h"

#include <QMainWindow>
#include <QSemaphore>
#include <QSet>
#include <QTimer>

#include <memory>
#include <vector>

namespace kestrune {
class CompletionSnapshot;
}

class CheckBoxDelegate;
class DownloadThread;
class GetListThread;
class ProgressDelegate;
class QCheckBox;
class QDialog;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class SettingsManager;
class Ui_MainWindow;
class Ui_aboutDialog;

class MainWindow final : public QMainWindow {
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
    // The same with the technical detail under "Details".
    void display_failure_dialog(const QString &message, const QString &details);
    void exit();

    // Settings dialog
    void showSettingsDialog();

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
    // Appends one row for the entry, greyed and "Complete" when the disk says
    // so. Shared by the rebuild and the rows a listing adds as it goes.
    void append_video_row(const VideoEntry &entry, const QString &directory,
                          kestrune::CompletionSnapshot &disk);

    // Set while Select All changes many rows, so that the "Download" state is
    // worked out once at the end instead of after each of the changes.
    bool bulk_check_change = false;

    // Video discovery
public Q_SLOTS:
    void show_vid_list();
    void handle_video_list(const VideoList &list);
    void handle_single_video(const VideoList &list);
    void enable_get_vid_list_button();

public:
    // Stops the list workers' yt-dlp runs and waits for their threads to end;
    // the window does it before it goes.
    void stop_list_workers();
    // The current list worker, replaced by every fetch that starts one.
    GetListThread *get_list_thread = nullptr;
    // Stops the listing under way; the videos found so far stay listed.
    void stop_listing();
    // Shown beside "Fetch" while a list is being retrieved.
    QPushButton *stopButton = nullptr;

private:
    // A channel or playlist fills the table as yt-dlp finds its videos: the
    // worker hands over each video, and the rows are added in batches at
    // most every LISTING_BATCH_MS, so that tens of thousands of videos never
    // hold the window up. Signals of any worker but the one listing now
    // (one replaced, or stopped) are dropped.
    static constexpr int LISTING_BATCH_MS = 100;
    void begin_listing(GetListThread *thread);
    void take_listed_video(GetListThread *thread, const VideoEntry &entry);
    void take_left_out_video(GetListThread *thread);
    void add_listed_rows();
    void end_listing();
    void show_listing_count();
    GetListThread *listing_thread = nullptr;
    VideoList listed_pending;
    qsizetype listed_count = 0;
    qsizetype left_out_count = 0;
    QTimer listing_batch_timer;

    void start_list_worker(GetListThread *thread, void (MainWindow::*handler)(const VideoList &));
    void release_finished_list_workers();
    // Replaced workers whose thread had not ended yet when they were replaced.
    QList<GetListThread *> retired_list_threads;

    // Programs that cannot be found
public:
    enum class ProgramCheck {
        Fetch,    // about to start a list worker
        Download, // download workers have just been started
    };
    // Tells the user in the message dialog which of the programs this step
    // needs cannot be found: yt-dlp always, FFmpeg when only the audio is
    // downloaded. Each program is named once per run, except that a Fetch
    // without yt-dlp says so every time, because it then starts nothing.
    // Returns whether yt-dlp was found.
    bool tell_missing_programs(ProgramCheck check);

private:
    bool told_missing_yt_dlp = false;
    bool told_missing_ffmpeg = false;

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
    // Draws percentages in the "Progress" column as bars.
    std::unique_ptr<ProgressDelegate> progress_delegate;

    // Downloads
public Q_SLOTS:
    void dl_vids();
    // Shows in the row's "Progress" cell that its download failed, and why.
    void show_download_failure(const QString &index, const QString &reason);

public:
    // Stops every engine run, wakes every waiting worker and waits for all of
    // them. The window does it when it goes; .part files stay for the next
    // download to resume.
    void stop_downloads();
    std::vector<std::unique_ptr<DownloadThread>> dl_threads;
    // Target path stems of the workers created and not yet finished: a stem
    // in here is not downloaded a second time at once.
    QSet<QString> active_download_stems;
};
