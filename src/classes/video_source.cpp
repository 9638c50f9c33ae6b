#include "classes/video_source.h"

#include "classes/channel_page.h"
#include "classes/constants.h"
#include "classes/validators.h"
#include "platform/channel_lister.h"
#include "platform/diagnostics.h"
#include "platform/failures.h"
#include "platform/http_client.h"
#include "platform/metadata_client.h"

#include <QRegularExpression>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const char *const URL_REJECTED =
    QT_TRANSLATE_NOOP("VideoSource", "The URL is incorrect or unreachable.");

} // namespace

VideoSource::VideoSource(QObject *parent)
    : QObject(parent)
    , base_video_url(kestrune::base_video_url()) {}

bool VideoSource::is_video_url(const QString &text) {
    // Eleven characters of any kind, counted as code points.
    return text.contains(QStringView(kestrune::MAIN_DOMAIN).toString() + u"/watch?v="_s) ||
           text.toUcs4().size() == 11;
}

bool VideoSource::is_playlist_url(const QString &text) {
    static const QRegularExpression pattern(u"list=[0-9A-Za-z_-]+"_s);
    return pattern.match(text).hasMatch();
}

bool VideoSource::is_video_with_playlist_url(const QString &text) {
    static const QRegularExpression pattern(
        QRegularExpression::escape(QStringView(kestrune::MAIN_DOMAIN).toString()) +
        u"/watch\\?.*v=.*&list=[0-9A-Za-z_-]+"_s);
    return pattern.match(text).hasMatch();
}

QString VideoSource::get_channel_id(const QString &address) {
    if (address.contains(u"channel/"_s)) {
        const QStringList segments = address.split(u'/');
        for (qsizetype i = 0; i < segments.size(); ++i) {
            if (segments.at(i) == u"channel"_s) {
                // "channel" as the last segment has nothing after it to take.
                channelId = segments.value(i + 1);
                return channelId;
            }
        }
    }

    QByteArray body;
    try {
        body = kestrune::http_client()->get(kestrune::page_fetch_address(address));
    } catch (const kestrune::HttpErrorStatus &failure) {
        kestrune::diagnostic_line(u"Channel page fetch failed: "_s + failure.describe());
        throw;
    } catch (const kestrune::PageLimitExceeded &failure) {
        // Its own message tells the user more than "Invalid URL" would.
        kestrune::diagnostic_line(u"Channel page fetch failed: "_s + failure.describe());
        throw;
    } catch (const kestrune::AddressFailure &failure) {
        kestrune::diagnostic_line(u"Channel page fetch failed: "_s + failure.describe());
        // What went wrong stays for the "Details" of the message.
        kestrune::AddressFailure invalid(u"Invalid URL"_s);
        invalid.set_details(failure.message());
        throw invalid;
    } catch (const kestrune::ValueFailure &failure) {
        kestrune::diagnostic_line(u"Channel page fetch failed: "_s + failure.describe());
        throw kestrune::ValueFailure();
    }

    const std::optional<QString> id = kestrune::channel_id_in_page(kestrune::page_text(body));
    if (!id)
        kestrune::diagnostic_line(u"No channel identifier in the page at "_s + address);
    channelId = id.value_or(QString());
    return channelId;
}

void VideoSource::list_video(const VideoEntry &entry) {
    constexpr qint64 BATCH_MS = 20;
    // The window makes the rows of each hand-over as it comes: what is
    // handed over last is all it still has to do after the engine's last
    // line.
    constexpr qsizetype BATCH_SIZE = 1000;
    video_titles_links.append(entry);
    Q_EMIT videoListed(entry);
    listed_batch_.append(entry);
    // A video found a while after the last hand-over goes at once; the
    // others of a fast listing go together a moment later, through the
    // event loop the engine's run keeps on this thread (the engine may
    // print nothing more for a long time), or once a thousand have come.
    if (!batch_clock_.isValid() || batch_clock_.hasExpired(BATCH_MS) ||
        listed_batch_.size() >= BATCH_SIZE) {
        hand_over_listed();
        return;
    }
    if (!tail_waiting_) {
        tail_waiting_ = true;
        // The timer runs on the thread that lists, which this object does not
        // live in; a source gone before it fires is noticed through its token.
        QTimer::singleShot(BATCH_MS, [this, alive = std::weak_ptr<int>(alive_)] {
            if (alive.expired())
                return;
            tail_waiting_ = false;
            hand_over_listed();
        });
    }
}

void VideoSource::hand_over_listed() {
    batch_clock_.start();
    if (listed_batch_.isEmpty())
        return;
    Q_EMIT videosListed(std::exchange(listed_batch_, {}));
}

VideoList VideoSource::get_all_videos_in_channel(const QString &channel_id) {
    kestrune::channel_listing_client()->list_videos(
        channel_id, [this](const kestrune::ChannelEntry &entry) {
            // A private or deleted video shows without a title: it is left
            // out and counted, and the rest of the channel is listed.
            if (!entry.title || !entry.video_id) {
                Q_EMIT videoLeftOut();
                return;
            }
            list_video({*entry.title, base_video_url + *entry.video_id});
        });
    return video_titles_links;
}

std::optional<VideoList> VideoSource::get_videos_from_playlist(const QString &address) {
    // One listing run tells whether the playlist exists and lists it: the
    // first video found is the proof, and every video is handed on as it
    // comes. The same failures as in the playlist check reject the address
    // as long as nothing was found; later ones end the listing like any
    // other failure.
    qsizetype found = 0;
    const auto reject = [this](const QString &line) {
        kestrune::diagnostic_line(line);
        Q_EMIT showError(tr(URL_REJECTED));
        return std::nullopt;
    };
    try {
        kestrune::metadata_client()->list_playlist(
            address, [&](const kestrune::ListedVideo &video) {
                ++found;
                if (video.title) {
                    list_video({*video.title, video.address});
                } else {
                    kestrune::diagnostic_line(u"Error fetching video details: "_s + video.failure);
                    Q_EMIT videoLeftOut();
                }
            });
    } catch (const kestrune::MetadataClientFailure &failure) {
        if (found > 0)
            throw;
        return reject(u"Failed to fetch playlist or playlist is empty: "_s + failure.message());
    } catch (const kestrune::IndexFailure &failure) {
        if (found > 0)
            throw;
        return reject(u"Failed to fetch playlist or playlist is empty: "_s + failure.message());
    } catch (const kestrune::HttpErrorStatus &failure) {
        if (found > 0)
            throw;
        return reject(u"Failed to retrieve a possible playlist due to HTTP Error "_s +
                      QString::number(failure.code()) + u": "_s + failure.reason_phrase());
    }
    if (found == 0)
        return reject(u"Playlist seems to exist but has no videos."_s);
    return video_titles_links;
}

std::optional<VideoList> VideoSource::get_single_video(const QString &text) {
    // The check and the title lookup below share one yt-dlp run.
    const kestrune::VideoAnswerScope one_run;
    const auto [valid, address] = YouTubeURLValidator::is_valid(text);
    if (!valid) {
        // A text of a video's form was looked up, and the site said the video
        // cannot be had: that, not the address, is what the user learns.
        const bool looked_up =
            YouTubeURLValidator::watch_page_pattern().match(text).hasMatch() ||
            YouTubeURLValidator::bare_identifier_pattern().match(text).hasMatch();
        kestrune::diagnostic_line(
            (looked_up ? u"Video unavailable: "_s : u"Not a video address: "_s) + text);
        Q_EMIT showError(looked_up ? kestrune::cause_text(kestrune::FailureCause::Unavailable)
                                   : tr(URL_REJECTED));
        return std::nullopt;
    }
    // The link stays as typed: a bare identifier stays bare, a time mark stays.
    video_titles_links.append({kestrune::metadata_client()->video(*address)->title(), text});
    return video_titles_links;
}
