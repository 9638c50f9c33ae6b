/*
 * Runs one video download on a worker thread and reports it through Qt signals. The constructors
 * fix the address, the file stem and a private copy of the settings; cookies and extras are plain
 * fields filled in before the start. work() turns all of these into engine options, runs the
 * engine and maps its outcome to a completion signal, a failure signal or silence, while dl_hook()
 * passes on progress during the run.
 */
#include "classes/download_thread.h"

#include "classes/engine_options.h"
#include "classes/naming.h"
#include "classes/progress_text.h"
#include "classes/settings_manager.h"
#include "platform/diagnostics.h"
#include "platform/media_engine.h"

#include <exception>

using namespace Qt::StringLiterals;

QString DownloadThread::sanitize_filename(const QString &filename) {
    return kestrune::sanitize_filename(filename);
}

bool DownloadThread::is_download_complete(const QString &filepath) {
    return kestrune::is_download_complete(filepath);
}

DownloadThread::DownloadThread(const QString &url, const QString &title, QObject *parent)
    : EngineWorker(parent)
    , url(url)
    , title(title)
    , stem(target_path_stem(SettingsManager::instance().settings(), title))
    , user_settings(kestrune::settings_in_use(SettingsManager::instance().settings())) {}

// A null settings pointer falls back to the current settings; otherwise the shared record is
// copied. The stem is used as given and is not sanitised here.
DownloadThread::DownloadThread(const QString &url, const QString &title, const QString &stem,
                               std::shared_ptr<const SettingsRecord> settings, QObject *parent)
    : EngineWorker(parent)
    , url(url)
    , title(title)
    , stem(stem)
    , user_settings(kestrune::settings_in_use(settings ? *settings
                                                       : SettingsManager::instance().settings())) {}

DownloadThread::~DownloadThread() {
    // The engine run under way ends at once.
    interrupt();
    // The wait belongs in this destructor's body: work() reads this class's fields, which are
    // destroyed as soon as the body ends.
    wait();
}

QString DownloadThread::target_path_stem(const SettingsRecord &settings, const QString &title) {
    return kestrune::target_path_stem(kestrune::download_directory(settings),
                                      sanitize_filename(title));
}

void DownloadThread::dl_hook(const kestrune::ProgressRecord &record) {
    // A record without a percentage sends nothing. 0 percent is still sent, because the test asks
    // whether a value is there, not whether it is zero.
    if (const std::optional<double> percent = kestrune::progress_percent(record))
        Q_EMIT downloadProgressSignal({QString(), kestrune::progress_text(*percent),
                                       kestrune::progress_tool_tip(record), *percent});
}

void DownloadThread::work() {
    // A worker stopped before it began leaves without starting the engine.
    if (isInterruptionRequested())
        return;

    // Every failure is also one line on standard output.
    const auto fail = [&](const QString &reason,
                          kestrune::RetryClass retry_class = kestrune::RetryClass::None) {
        kestrune::diagnostic_line(u"Download failed: "_s + url + u": "_s + reason);
        Q_EMIT downloadFailedSignal(reason, int(retry_class));
    };
    try {
        kestrune::EngineRunOptions options = kestrune::engine_options(user_settings, stem);
        options.cookies = cookies;
        options.extras = extras;
        options.progress_hooks.push_back(
            [this](const kestrune::ProgressRecord &record) { dl_hook(record); });

        // The options are moved away here, so cookies, extras and the hook must be in place
        // before. The engine is local to work(), so it is gone before the object its hook points
        // to.
        kestrune::MediaEngine engine(std::move(options));
        const kestrune::DownloadOutcome outcome = engine.download(url);
        switch (outcome.kind) {
        case kestrune::DownloadOutcome::Kind::Succeeded:
            // The engine's word is not enough: a row counts as downloaded only
            // when its file is there, so a success without one is a failure.
            if (is_download_complete(stem))
                Q_EMIT downloadCompleteSignal(kestrune::finished_tool_tip(outcome.written));
            else
                fail(
                    tr("yt-dlp reported success, but no finished file is in the download folder."));
            break;
        case kestrune::DownloadOutcome::Kind::Failed:
            fail(outcome.reason, outcome.retry_class);
            break;
        // Neither end signal goes out, as with the early return above, so a listener must not
        // count on one after a stop.
        case kestrune::DownloadOutcome::Kind::Stopped:
            break;
        }
    } catch (const std::exception &error) {
        // Nothing may leave work(): the thread would take the program down.
        fail(QString::fromUtf8(error.what()));
    } catch (...) {
        fail(tr("The download stopped with an unexpected error."));
    }
}
