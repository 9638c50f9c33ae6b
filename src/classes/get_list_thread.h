#pragma once

#include "classes/video_entry.h"

#include "platform/engine_worker.h"

#include <memory>
#include <optional>

class VideoSource;

// Runs one retrieval of its VideoSource, once: a channel's videos, a
// playlist's ("playlist" as the identifier) or a single video's (no
// identifier), and hands the list back through finished. Made with
// for_channel_page, it first reads the channel's identifier out of its page,
// here rather than on the GUI thread, which a slow page would freeze.
class GetListThread final : public kestrune::EngineWorker {
    Q_OBJECT
public:
    GetListThread(std::optional<QString> channel_id, std::unique_ptr<VideoSource> source,
                  std::optional<QString> channel_url = std::nullopt, QObject *parent = nullptr);
    ~GetListThread() override;

    static GetListThread *for_channel_page(const QString &page_address,
                                           std::unique_ptr<VideoSource> source);

    std::optional<QString> channel_id;
    std::unique_ptr<VideoSource> source;
    std::optional<QString> channel_url;
    // The page to resolve the channel identifier from, in channel-page mode.
    std::optional<QString> channel_page;

Q_SIGNALS:
    // The retrieved list; empty after the source has reported a rejected
    // text through its showError. Not the end-of-thread notification.
    void finished(const VideoList &list);
    // A retrieval that failed in a way the source does not report itself
    // (engine missing, network down, ...): the message for the user and
    // what yt-dlp said, for "Details".
    void failed(const QString &message, const QString &details);

protected:
    void work() override;

private:
    // The identifier from the channel page, or nothing after failed has told
    // the user why not.
    std::optional<QString> resolve_channel_page();
};
