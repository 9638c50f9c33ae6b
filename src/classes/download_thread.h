#pragma once

#include "classes/progress_report.h"
#include "classes/settings_text.h"
#include "platform/engine_run_options.h"
#include "platform/engine_worker.h"

#include <QString>

class MainWindow;
class SettingsManager;

// The worker that downloads one video. Its naming and completion rules are
// static so that the video table can ask them without a worker.
class DownloadThread final : public kestrune::EngineWorker {
    Q_OBJECT
public:
    // Waiting workers are many and do nothing but wait, so they get a small
    // stack: thousands of them must fit beside each other.
    static constexpr uint STACK_SIZE = 1024 * 1024;
    // How long a waiting worker sleeps between looks at its interruption
    // flag. Thousands may wait, so they look seldom.
    static constexpr int PERMIT_POLL_MS = 2000;

    static QString sanitize_filename(const QString &filename);
    static bool is_download_complete(const QString &filepath);

    // Runs on the GUI thread: takes a copy of the current settings record,
    // which is all this worker will ever read of the settings.
    DownloadThread(const QString &url, int index, const QString &title, MainWindow &mainWindow,
                   QObject *parent = nullptr);
    // Stops a download under way and waits for the thread: destroying a
    // running QThread would abort the program.
    ~DownloadThread() override;

    // The file stem a worker with these settings writes a title to: the
    // download directory joined with the sanitised title.
    static QString target_path_stem(const SettingsRecord &settings, const QString &title);

    // The engine's progress callback; runs on the worker's thread.
    void dl_hook(const kestrune::ProgressRecord &record);

    const QString url;
    const int index;
    const QString title;
    MainWindow &mainWindow;
    SettingsManager &settings_manager;
    const SettingsRecord user_settings;

Q_SIGNALS:
    void downloadProgressSignal(const ProgressReport &report);
    void downloadCompleteSignal(const QString &index);
    // A download that did not complete, with the reason in words for the
    // user. Not emitted when the download was stopped because the program
    // is quitting.
    void downloadFailedSignal(const QString &index, const QString &reason);

protected:
    void work() override;
};
