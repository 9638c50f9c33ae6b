#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace kestrune {

// How the queue paces a batch so that a whole channel gets through the
// site's limits: a wait between the starts of two videos, and what it does
// when the site says "not now".
struct QueuePacing {
    enum class Mode {
        // No wait for a handful of videos; yt-dlp's "sleep" preset for more.
        Automatic,
        Always,
        Never,
    };
    Mode mode = Mode::Automatic;
    // yt-dlp's "sleep" preset: 10 to 20 s between videos.
    std::chrono::milliseconds shortest_wait{10'000};
    std::chrono::milliseconds longest_wait{20'000};
    // Batches of up to this many videos start without waiting in Automatic.
    int handful = 5;
    // The first pause after a rate limit; it doubles when the limit comes
    // back at once after a resume, up to the longest.
    std::chrono::milliseconds rate_limit_wait{std::chrono::minutes(60)};
    std::chrono::milliseconds longest_rate_limit_wait{std::chrono::hours(8)};
    // Waits before the retries of a download whose connection failed; it
    // fails after the last.
    std::chrono::milliseconds transient_waits[3] = {
        std::chrono::seconds(15), std::chrono::seconds(60), std::chrono::seconds(180)};

    static QString mode_key(Mode mode);
    static Mode mode_of(const QString &key);
};

// Whether a batch of this many queued videos waits between starts.
bool paces(const QueuePacing &pacing, int batch_size);

// The wait before the next start, given a draw in [0, 1).
std::chrono::milliseconds pacing_wait(const QueuePacing &pacing, double draw);

// The pause after a rate limit: the first wait, or twice the last one when
// the limit came back at once (before any download finished since).
std::chrono::milliseconds rate_limit_pause(const QueuePacing &pacing,
                                           std::optional<std::chrono::milliseconds> last,
                                           bool came_back_at_once);

// The wait before retry number `attempt` (1 for the first) of a download
// whose connection failed, or nothing when it has had its retries.
std::optional<std::chrono::milliseconds> transient_retry_wait(const QueuePacing &pacing,
                                                              int attempt);

// "14 s", "3:05", "1:02:03": a countdown as the status bar shows it.
QString countdown_text(std::chrono::milliseconds left);

} // namespace kestrune
