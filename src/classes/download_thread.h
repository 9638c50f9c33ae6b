#pragma once

#include "classes/progress_report.h"
#include "classes/settings_text.h"
#include "platform/engine_run_options.h"
#include "platform/engine_worker.h"

#include <QString>

#include <memory>

// The worker that downloads one video. Its naming and completion rules are
// static so that the video table can ask them without a worker.
class DownloadThread final : public kestrune::EngineWorker {
    Q_OBJECT
public:
    static QString sanitize_filename(const QString &filename);
    static bool is_download_complete(const QString &filepath);

    // Runs on the GUI thread: takes a copy of the current settings record,
    // which is all this worker will ever read of the settings, and writes
    // to the stem those settings give the title.
    DownloadThread(const QString &url, const QString &title, QObject *parent = nullptr);
    // A download of the queue: the settings of its press and the stem its
    // row was given (which may carry a suffix that tells same-titled videos
    // apart).
    DownloadThread(const QString &url, const QString &title, const QString &stem,
                   std::shared_ptr<const SettingsRecord> settings, QObject *parent = nullptr);
    // Stops a download under way and waits for the thread: destroying a
    // running QThread would abort the program.
    ~DownloadThread() override;

    // The file stem a worker with these settings writes a title to: the
    // download directory joined with the sanitised title.
    static QString target_path_stem(const SettingsRecord &settings, const QString &title);

    // The engine's progress callback; runs on the worker's thread.
    void dl_hook(const kestrune::ProgressRecord &record);

    const QString url;
    const QString title;
    const QString stem;
    const SettingsRecord user_settings;
    // Where the engine finds the user's cookies; set before the start.
    kestrune::CookieSource cookies;
    // Subtitles, chapters and the rest; set before the start.
    kestrune::OutputExtras extras;

Q_SIGNALS:
    void downloadProgressSignal(const ProgressReport &report);
    // The download's file is there; `written` lists what was written, one
    // item per line, for the finished row's tool tip (see
    // kestrune::finished_tool_tip).
    void downloadCompleteSignal(const QString &written);
    // A download that did not complete, with the reason in words for the
    // user. Not emitted when the download was stopped.
    // The retry class (kestrune::RetryClass) says whether trying again may
    // help.
    void downloadFailedSignal(const QString &reason, int retry_class);

protected:
    void work() override;
};
