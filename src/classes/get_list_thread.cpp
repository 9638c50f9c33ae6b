#include "classes/get_list_thread.h"

#include "classes/video_source.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "platform/tool_inventory.h"

using namespace Qt::StringLiterals;

GetListThread::GetListThread(std::optional<QString> channel_id_,
                             std::unique_ptr<VideoSource> source_,
                             std::optional<QString> channel_url_, QObject *parent)
    : EngineWorker(parent)
    , channel_id(std::move(channel_id_))
    , source(std::move(source_))
    , channel_url(std::move(channel_url_)) {
    qRegisterMetaType<VideoList>();
}

GetListThread::~GetListThread() = default;

void GetListThread::work() {
    // Nothing may leave work(): every failure ends here as a message.
    const auto report = [this](const QString &what, const QString &message) {
        kestrune::diagnostic_line(u"Video list retrieval failed: "_s + what);
        Q_EMIT failed(message);
    };
    const QString rejected = u"The URL is incorrect or unreachable."_s;
    // An old yt-dlp or a missing JavaScript runtime fails on good addresses
    // too; the user learns that this is the likely cause.
    const auto with_likely_cause = [](const QString &message) -> QString {
        const QString cause = kestrune::ToolInventory::instance().likely_failure_cause();
        return cause.isEmpty() ? message : message + u' ' + cause;
    };
    try {
        std::optional<VideoList> list;
        if (!channel_id || channel_id->isEmpty())
            list = source->get_single_video(channel_url.value_or(QString()));
        else if (*channel_id == u"playlist"_s)
            list = source->get_videos_from_playlist(channel_url.value_or(QString()));
        else
            list = source->get_all_videos_in_channel(*channel_id);
        Q_EMIT finished(list.value_or(VideoList()));
    } catch (const kestrune::RunStopped &) {
        // The window is going: nobody waits for a list any more.
    } catch (const kestrune::EngineMissing &failure) {
        report(failure.describe(), failure.message());
    } catch (const kestrune::Failure &failure) {
        report(failure.describe(), with_likely_cause(rejected));
    } catch (const std::exception &failure) {
        report(QString::fromUtf8(failure.what()), with_likely_cause(rejected));
    } catch (...) {
        report(u"unknown failure"_s, rejected);
    }
}
