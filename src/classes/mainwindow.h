#pragma once

#include "classes/download_manager.h"
#include "classes/library_store.h"
#include "classes/source_address.h"
#include "classes/video_entry.h"
#include "classes/video_table_model.h"
#include "platform/tool_inventory.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CheckBoxDelegate;
class DownloadsView;
class GetListThread;
class NoticeBar;
class SourcesView;
class QTabWidget;
class QThread;
class ProgressDelegate;
class QCheckBox;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QShowEvent;
class QDialog;
class QAction;
class QFrame;
class QLabel;
class QSystemTrayIcon;
class SettingsManager;
class ToolsDialog;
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

    // The window's frame rectangle moved and shrunk as little as needed to
    // lie within the available area.
    static QRect fitted_into(const QRect &wanted, const QRect &available);
    // Moves the window back within its screen's available area.
    void keep_on_screen();

    // The size the window opens at, the first time, on a screen whose
    // available area is this: about two thirds of a small screen, all of
    // one of 800 x 600.
    static QSize opening_size(const QSize &available);

private:
    // The remembered size and place (kept in the library), or the opening
    // size, centred in the available area.
    void place_on_screen();
    void remember_geometry();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

public:
public Q_SLOTS:
    void show_about_dialog();
    void display_error_dialog(const QString &message);
    // The same with the technical detail under "Details".
    void display_failure_dialog(const QString &message, const QString &details);
    // Quits at once: what a signal to end the program asks for.
    void exit();
    // File, Exit: with downloads under way, asks first (once, unless the
    // user said not to ask again); their .part files stay.
    void exit_asking();

    // Settings dialog
    void showSettingsDialog();

    // Tools dialog: made on first use, kept for the window's lifetime so that
    // an installation goes on while it is closed.
    void showToolsDialog();

public:
    ToolsDialog *tools_dialog_instance();
    std::unique_ptr<ToolsDialog> tools_dialog;

private:
    void show_about_tools();
    // Whether to quit now: true when nothing downloads, or when the user
    // says so.
    bool may_quit();
    // Set once the program is to quit: no close asks any more.
    bool quit_decided = false;
    // Keys, reading order and names for screen readers.
    void set_up_keyboard_and_names();
    // Tab in the order the window reads, the controls of the pages made so
    // far included.
    void order_tab_chain();

    // Video table
public Q_SLOTS:
    void populate_window_list();
    void onSelectAllStateChanged(int state);
    void update_download_button_state();

public:
    void autoAdjustWindowWidth();
    // The fitted window width: the total, capped at half the screen width,
    // made whole by truncation toward zero (a cap of 682.5 gives 682).
    static int fitted_width(int total, int screen_width);
    // Installs a fresh delegate on column 0, then releases the one it replaced.
    void install_check_box_delegate();
    std::unique_ptr<CheckBoxDelegate> check_box_delegate;

    // Shows the videos as the table, named for the current download
    // directory.
    void show_videos(const VideoList &videos);

private:
    // The column widths, Select All and "Download" after rows came or went.
    void fit_table_view();
    // The same after a listing showed more rows: from the widest-looking of
    // the rows shown since the last time, from the first new row on.
    void fit_listed_rows(int first_new_row);
    // The width a column's widest texts (of the rows given, or of all) and
    // its header ask for.
    int content_width(int column, const QList<int> &rows) const;
    int content_width(int column) const;
    // The widest title's wish, kept as a listing adds rows; -1 when it must
    // be measured again.
    int widest_title = -1;
    // Whether the user showed or hid the link column from the header's menu;
    // until then it follows the room there is.
    bool link_column_chosen = false;

    // The row a plain click on a tick box last toggled: the start of a
    // Shift-click range.
    int tick_anchor_row = -1;
    void set_up_table_view();
    void on_check_box_toggled(const QModelIndex &index, Qt::KeyboardModifiers modifiers);
    void show_table_menu(const QPoint &position);
    void show_header_menu(const QPoint &position);
    bool toggle_current_row();
    // Rows the context menu and its keys act on: the selected rows, or the
    // current one when none is selected.
    QList<int> acted_on_rows() const;

    // Video discovery
public Q_SLOTS:
    void show_vid_list();
    void handle_video_list(const VideoList &list);
    void handle_single_video(const VideoList &list);
    void enable_get_vid_list_button();
    // Stops whatever fetch is in progress: the page fetch or the listing.
    void stop_fetch();

public:
    // Stops the list workers' yt-dlp runs and waits for their threads to end;
    // the window does it before it goes.
    void stop_list_workers();
    // The current list worker, replaced by every fetch that starts one.
    GetListThread *get_list_thread = nullptr;

private:
    // A channel or playlist fills the table as yt-dlp finds its videos: the
    // worker hands over each video, and the rows are added in batches at
    // most every LISTING_BATCH_MS, so that tens of thousands of videos never
    // hold the window up. Signals of any worker but the one listing now
    // (one replaced, or stopped) are dropped.
    static constexpr int LISTING_BATCH_MS = 100;
    void begin_listing(quint64 job);
    void take_listed_video(quint64 job, const VideoEntry &entry);
    void take_left_out_video(quint64 job);
    // Adds the videos handed over so far, a slice of at most LISTING_SLICE_MS
    // at a time: a fast engine hands over tens of thousands between two
    // batches. The rest follows once the window's events are served, and
    // nothing goes in before the download folder has been read.
    static constexpr int LISTING_SLICE_MS = 20;
    void add_listed_rows();
    // The same at once, whatever it takes: the listing ends now.
    void add_every_listed_row();
    void add_listed_slice(bool whole);
    void end_listing();
    // What the end of a listing still has to do once its last rows are in.
    std::function<void()> after_listed_rows;
    // Whether this listing's rows have replaced the table the last one left.
    bool listing_replaced_table = false;
    // Since the listing's rows were last shown.
    QElapsedTimer listing_shown;
    void show_listing_count();
    // Every fetch that starts a worker is a job of its own; what a worker of
    // an older job still says is dropped. 0 while no listing adds rows.
    quint64 last_job = 0;
    quint64 listing_job = 0;
    // What the fetch under way was asked to list, for the library.
    QString fetch_address;
    kestrune::SourceKind fetch_kind = kestrune::SourceKind::Empty;
    // Remembers a channel's or playlist's listing as a source.
    void remember_source(const VideoList &videos);

    // Checks of followed sources for videos not seen before. One runs at a
    // time, as a fetch; the others wait for it.
    struct SourceCheck {
        kestrune::LibrarySource source;
        QSet<QString> seen;
        // Channels list their newest videos first: the first video seen
        // before ends the listing.
        bool newest_first = false;
    };
    std::optional<SourceCheck> source_check;
    QList<kestrune::LibrarySource> waiting_checks;
    QTimer check_timer;
    void check_source(const kestrune::LibrarySource &source);
    void check_all_sources();
    void start_next_check();
    void finish_check(bool listed_whole);
    void fetch_address_now(const QString &address);

public Q_SLOTS:
    // An address given on the command line, by this start or a later one:
    // the window comes to the front and lists it unless a list is being
    // fetched, when it only waits in the address field.
    void open_address(const QString &address);

public:
    VideoList listed_pending;
    qsizetype listed_count = 0;
    qsizetype left_out_count = 0;
    QTimer listing_batch_timer;

    void start_list_worker(GetListThread *thread, void (MainWindow::*handler)(const VideoList &));
    bool fetching() const;
    void release_finished_list_workers();
    void show_fetch_busy(bool busy);
    // Set when the fetch in progress has shown its message dialog.
    bool fetch_error_shown = false;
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

    // The tools' state, told at start-up
public:
    // Asks about yt-dlp and the JavaScript runtime in the background (no
    // network) and, when the user should act, shows one sentence with an
    // "Install…" or "Update…" button above the list. The window shows it
    // again when a listing or a download fails while the notice holds.
    void start_tool_check();
    // The same, once the window has painted: the engine's start (a Python
    // program) must not compete with the first paint on a busy machine.
    void check_tools_once_painted();
    void show_tool_notice(const kestrune::ToolStatus &yt_dlp, const kestrune::ToolStatus &runtime);
    // Shows the notice again, if there is one.
    void remind_tool_notice();
    // The bar above the list; null until there was something to say.
    QFrame *tool_notice_bar = nullptr;
    std::unique_ptr<kestrune::ToolCheck> tool_check;

private:
    std::optional<kestrune::ToolNotice> tool_notice;
    // The release of the yt-dlp the tool check found; unknown until it has
    // answered.
    std::optional<QDate> engine_release;

public:
    // Reads the settings, opens the library and decodes the icon while the
    // window is built.
    std::unique_ptr<QThread> plugin_loader;
    std::unique_ptr<Ui_MainWindow> ui;
    std::unique_ptr<QDialog> about_dialog;
    std::unique_ptr<Ui_aboutDialog> about_ui;
    // Declared before the model and the library, which follow it, so that
    // it goes after them.
    std::unique_ptr<kestrune::DownloadManager> download_manager;
    std::unique_ptr<VideoTableModel> model;
    std::unique_ptr<kestrune::LibraryStore> library;
    // The tabs of the video table and of every download of this run.
    QTabWidget *tabs = nullptr;
    DownloadsView *downloads_view = nullptr;
    SourcesView *sources_view = nullptr;
    // What the library has to say: downloads an earlier run left, or a file
    // it cannot use.
    NoticeBar *library_notice = nullptr;
    SettingsManager *settings_manager = nullptr;
    QCheckBox *selectAllCheckBox = nullptr;
    // Draws percentages in the "Progress" column as bars.
    std::unique_ptr<ProgressDelegate> progress_delegate;

    // Downloads
public Q_SLOTS:
    // Queues every ticked row's video, in table order, and starts as many as
    // may run.
    void dl_vids();
    // The context menu's steps, on the rows it acts on.
    void cancel_selected_downloads();
    void retry_selected_downloads();
    void keep_both_selected_downloads();
    void pause_selected_downloads();
    // Downloads finished rows whose file is no longer under its name (the
    // folder's archive or an earlier download says it was had).
    void download_selected_again();
    void resume_selected_downloads();
    void open_selected_file();
    void show_selected_in_folder();

public:
    // Stops every engine run and waits for the workers; nothing waiting
    // starts any more. The window does it when it goes; .part files stay for
    // the next download to resume.
    void stop_downloads();
    // Nothing queued, nothing running and every worker thread gone.
    bool downloads_idle() const { return download_manager->idle(); }
    // Worker threads that exist now: never more than may run at once.
    int download_thread_count() const { return download_manager->worker_count(); }

private:
    void set_up_tabs();
    void set_up_library();
    // Offers the downloads an earlier run left unfinished: resume them now,
    // keep them paused in the Downloads tab, or forget them. Nothing starts
    // by itself.
    void offer_unfinished();
    void show_downloads_tab_title();
    // The notice of a queue held by the site's limits, kept up to date.
    void show_queue_hold();
    NoticeBar *queue_notice = nullptr;
    kestrune::DownloadManager::Hold shown_hold = kestrune::DownloadManager::Hold::None;

public:
    // Where yt-dlp finds the user's cookies.
    void show_cookies_dialog();

private:
    // The downloads the context menu acts on.
    QList<kestrune::DownloadKey> acted_on_downloads() const;
    // The acted-on rows that are finished but whose file is not there.
    QList<int> rows_to_download_again() const;
    void update_queue_summary();
    void notify_batch_end(const kestrune::QueueSummary &endings);

    QLabel *queue_summary_label = nullptr;
    QSystemTrayIcon *notifier = nullptr;
    QAction *cancel_action = nullptr;
    QAction *retry_action = nullptr;
    QAction *keep_both_action = nullptr;
    QAction *pause_action = nullptr;
    QAction *again_action = nullptr;
    QAction *resume_action = nullptr;
    QAction *open_file_action = nullptr;
    QAction *show_in_folder_action = nullptr;
    QString plain_window_title;
};
