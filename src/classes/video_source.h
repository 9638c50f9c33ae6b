#pragma once

#include "classes/video_entry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// What one press of "Fetch" works with: classifies the typed text, resolves a
// channel's identifier, and retrieves the video list.
class VideoSource : public QObject {
    Q_OBJECT
public:
    explicit VideoSource(QObject *parent = nullptr);

    static bool is_video_url(const QString &text);
    static bool is_playlist_url(const QString &text);
    static bool is_video_with_playlist_url(const QString &text);

    // On the list worker's thread: the identifier from a "channel" path
    // segment, or else from the page fetched at the address. Fails with
    // HttpErrorStatus, PageLimitExceeded (its own message), AddressFailure
    // ("Invalid URL") or ValueFailure (no text). An address
    // whose page names no channel gives the empty identifier.
    QString get_channel_id(const QString &address);

    // On the list worker's thread. The two that can reject their input emit
    // showError and give no list. The channel and playlist listings hand each
    // video over through videoListed as soon as it is found, and leave out
    // (with videoLeftOut) the videos that cannot be had: private, deleted,
    // members-only or without a title.
    VideoList get_all_videos_in_channel(const QString &channel_id);
    std::optional<VideoList> get_videos_from_playlist(const QString &address);
    std::optional<VideoList> get_single_video(const QString &text);

    QString channelId;
    QString base_video_url;
    VideoList video_titles_links;

    // Hands on, through videosListed, the videos found since the last time.
    void hand_over_listed();

private:
    // Appends a video to the list being built and hands it on: at once
    // through videoListed, and through videosListed with the others found
    // within a few milliseconds. One signal a video across threads
    // would keep the window's thread busy with tens of thousands of them,
    // its timers and painting waiting until the last is handled.
    void list_video(const VideoEntry &entry);

    VideoList listed_batch_;
    QElapsedTimer batch_clock_;
    bool tail_waiting_ = false;
    // Outlived by a hand-over timer that is still to fire: it looks here
    // first.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

Q_SIGNALS:
    void showError(const QString &message);
    void videoListed(const VideoEntry &entry);
    void videosListed(const VideoList &entries);
    void videoLeftOut();
};
