#include "classes/get_list_thread.h"

#include "classes/video_source.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "platform/http_client.h"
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

GetListThread *GetListThread::for_channel_page(const QString &page_address,
                                               std::unique_ptr<VideoSource> source) {
    auto *thread = new GetListThread(std::nullopt, std::move(source));
    thread->channel_page = page_address;
    return thread;
}

std::optional<QString> GetListThread::resolve_channel_page() {
    const QString check_url = u"Please check your URL"_s;
    try {
        const QString id = source->get_channel_id(*channel_page);
        // An empty identifier or the playlist marker would put the retrieval
        // in another mode with nothing to look up.
        if (!id.isEmpty() && id != u"playlist"_s)
            return id;
        kestrune::diagnostic_line(u"No usable channel identifier in the page at "_s +
                                  *channel_page);
        Q_EMIT failed(check_url, {});
    } catch (const kestrune::PageLimitExceeded &failure) {
        Q_EMIT failed(failure.message(), {});
    } catch (const kestrune::HttpErrorStatus &) {
        Q_EMIT failed(check_url, {});
    } catch (const kestrune::AddressFailure &failure) {
        // Nothing answered: no fault of the address, as when yt-dlp finds no
        // connection for a channel's own address.
        Q_EMIT failed(kestrune::cause_text(kestrune::FailureCause::NoConnection),
                      failure.details().isEmpty() ? failure.reason() : failure.details());
    } catch (const kestrune::ValueFailure &) {
        Q_EMIT failed(check_url, {});
    }
    return std::nullopt;
}

void GetListThread::work() {
    // Nothing may leave work(): every failure ends here as a message.
    const auto report = [this](const QString &what, const kestrune::UserMessage &message) {
        kestrune::diagnostic_line(u"Video list retrieval failed: "_s + what);
        Q_EMIT failed(message.text, message.details);
    };
    const auto unexpected = [](const QString &what) {
        return kestrune::UserMessage{u"The video list could not be read."_s, what};
    };
    // An old yt-dlp or a missing JavaScript runtime fails on good addresses
    // too; unless the failure has a cause of its own, the user learns that
    // this is the likely cause.
    const auto with_likely_cause = [](kestrune::UserMessage message, kestrune::FailureCause cause) {
        const QString likely = kestrune::ToolInventory::instance().likely_failure_cause(cause);
        if (!likely.isEmpty())
            message.text = kestrune::as_sentence(message.text) + u' ' + likely;
        return message;
    };
    try {
        std::optional<VideoList> list;
        if (channel_page) {
            const std::optional<QString> id = resolve_channel_page();
            if (!id)
                return;
            list = source->get_all_videos_in_channel(*id);
        } else if (!channel_id || channel_id->isEmpty())
            list = source->get_single_video(channel_url.value_or(QString()));
        else if (*channel_id == u"playlist"_s)
            list = source->get_videos_from_playlist(channel_url.value_or(QString()));
        else
            list = source->get_all_videos_in_channel(*channel_id);
        Q_EMIT finished(list.value_or(VideoList()));
    } catch (const kestrune::RunStopped &) {
        // Stopped by the user or because the window is going: nobody waits
        // for a list any more.
    } catch (const kestrune::EngineMissing &failure) {
        report(failure.describe(), kestrune::listing_failure_message(failure));
    } catch (const kestrune::Failure &failure) {
        report(failure.describe(), with_likely_cause(kestrune::listing_failure_message(failure),
                                                     kestrune::failure_cause(failure)));
    } catch (const std::exception &failure) {
        const QString what = QString::fromUtf8(failure.what());
        report(what, with_likely_cause(unexpected(what), kestrune::FailureCause::Other));
    } catch (...) {
        report(u"unknown failure"_s, unexpected(u"unknown failure"_s));
    }
}
