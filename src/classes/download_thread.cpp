#include "classes/download_thread.h"

#include "classes/engine_options.h"
#include "classes/mainwindow.h"
#include "classes/naming.h"
#include "classes/progress_text.h"
#include "classes/settings_manager.h"
#include "platform/diagnostics.h"
#include "platform/media_engine.h"

#include <QSemaphore>

#include <exception>

using namespace Qt::StringLiterals;

QString DownloadThread::sanitize_filename(const QString &filename) {
    return kestrune::sanitize_filename(filename);
}

bool DownloadThread::is_download_complete(const QString &filepath) {
    return kestrune::is_download_complete(filepath);
}

DownloadThread::DownloadThread(const QString &url, int index, const QString &title,
                               MainWindow &mainWindow, QObject *parent)
    : QThread(parent)
    , url(url)
    , index(index)
    , title(title)
    , mainWindow(mainWindow)
    , settings_manager(SettingsManager::instance())
    , user_settings(settings_manager.settings()) {
    setStackSize(STACK_SIZE);
}

DownloadThread::~DownloadThread() {
    // The engine runner ends the run of a thread whose interruption was
    // requested, and a worker waiting for a permit sees the request at its
    // next look.
    requestInterruption();
    wait();
}

QString DownloadThread::target_path_stem(const SettingsRecord &settings, const QString &title) {
    return kestrune::target_path_stem(kestrune::download_directory(settings),
                                      sanitize_filename(title));
}

void DownloadThread::dl_hook(const kestrune::ProgressRecord &record) {
    if (const std::optional<QString> progress = kestrune::progress_text(record))
        Q_EMIT downloadProgressSignal(
            {QString::number(index), *progress, kestrune::progress_tool_tip(record)});
}

void DownloadThread::run() {
    QSemaphore &permits = mainWindow.download_semaphore;
    // When the program quits, the window wakes every waiting worker at once
    // with spare permits; the timeout is only a backstop.
    while (!permits.tryAcquire(1, PERMIT_POLL_MS)) {
        if (isInterruptionRequested())
            return;
    }
    // The permit goes back however run() ends, and only after the
    // completion signal has been emitted.
    struct PermitGuard {
        QSemaphore &semaphore;
        ~PermitGuard() { semaphore.release(); }
    } guard{permits};

    // A worker woken because the program quits leaves without downloading.
    if (isInterruptionRequested())
        return;

    const QString row = QString::number(index);
    try {
        kestrune::EngineRunOptions options =
            kestrune::engine_options(user_settings, target_path_stem(user_settings, title));
        options.progress_hooks.push_back(
            [this](const kestrune::ProgressRecord &record) { dl_hook(record); });

        kestrune::MediaEngine engine(std::move(options));
        const kestrune::DownloadOutcome outcome = engine.download(url);
        switch (outcome.kind) {
        case kestrune::DownloadOutcome::Kind::Succeeded:
            Q_EMIT downloadCompleteSignal(row);
            break;
        case kestrune::DownloadOutcome::Kind::Failed:
            kestrune::diagnostic_line(u"Download failed: "_s + url + u": "_s + outcome.reason);
            Q_EMIT downloadFailedSignal(row, outcome.reason);
            break;
        case kestrune::DownloadOutcome::Kind::Stopped:
            break;
        }
    } catch (const std::exception &error) {
        // Nothing may leave run(): the thread would take the program down.
        const QString reason = QString::fromUtf8(error.what());
        kestrune::diagnostic_line(u"Download failed: "_s + url + u": "_s + reason);
        Q_EMIT downloadFailedSignal(row, reason);
    } catch (...) {
        const QString reason = u"The download stopped with an unexpected error."_s;
        kestrune::diagnostic_line(u"Download failed: "_s + url + u": "_s + reason);
        Q_EMIT downloadFailedSignal(row, reason);
    }
}
