#pragma once

#include "classes/video_entry.h"

#include <QThread>

#include <memory>
#include <optional>

class VideoSource;

// Runs one retrieval of its VideoSource, once: a channel's videos, a
// playlist's ("playlist" as the identifier) or a single video's (no
// identifier), and hands the list back through finished.
class GetListThread final : public QThread {
    Q_OBJECT
public:
    GetListThread(std::optional<QString> channel_id, std::unique_ptr<VideoSource> source,
                  std::optional<QString> channel_url = std::nullopt, QObject *parent = nullptr);
    ~GetListThread() override;

    std::optional<QString> channel_id;
    std::unique_ptr<VideoSource> source;
    std::optional<QString> channel_url;

Q_SIGNALS:
    // The retrieved list; empty after the source has reported a rejected
    // text through its showError. Not the end-of-thread notification.
    void finished(const VideoList &list);
    // A retrieval that failed in a way the source does not report itself
    // (engine missing, network down, ...): the message for the user and
    // what yt-dlp said, for "Details".
    void failed(const QString &message, const QString &details);

protected:
    void run() override;
};
