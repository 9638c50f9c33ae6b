#include "classes/get_list_thread.h"

#include "classes/video_source.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"

using namespace Qt::StringLiterals;

GetListThread::GetListThread(std::optional<QString> channel_id_,
                             std::unique_ptr<VideoSource> source_,
                             std::optional<QString> channel_url_, QObject *parent)
    : QThread(parent)
    , channel_id(std::move(channel_id_))
    , source(std::move(source_))
    , channel_url(std::move(channel_url_)) {
    qRegisterMetaType<VideoList>();
}

GetListThread::~GetListThread() = default;

void GetListThread::run() {
    // Nothing may leave run(): every failure ends here as a message.
    const auto report = [this](const QString &what, const kestrune::UserMessage &message) {
        kestrune::diagnostic_line(u"Video list retrieval failed: "_s + what);
        Q_EMIT failed(message.text, message.details);
    };
    const auto unexpected = [](const QString &what) {
        return kestrune::UserMessage{u"The video list could not be read."_s, what};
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
    } catch (const kestrune::Failure &failure) {
        report(failure.describe(), kestrune::listing_failure_message(failure));
    } catch (const std::exception &failure) {
        const QString what = QString::fromUtf8(failure.what());
        report(what, unexpected(what));
    } catch (...) {
        report(u"unknown failure"_s, unexpected(u"unknown failure"_s));
    }
}
