/*
 * Turns pacing settings and the caller's counters into waits, and a wait into text. Nothing is
 * remembered between calls: the caller brings the draw, last pause and attempt number.
 * pacing_wait() ignores the mode, so paces() has to be asked first.
 */
#include "classes/queue_pacing.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace kestrune {

QString QueuePacing::mode_key(Mode mode) {
    switch (mode) {
    case Mode::Always:
        return u"always"_s;
    case Mode::Never:
        return u"never"_s;
    case Mode::Automatic:
        break;
    }
    return u"automatic"_s;
}

QueuePacing::Mode QueuePacing::mode_of(const QString &key) {
    if (key == u"always"_s)
        return Mode::Always;
    if (key == u"never"_s)
        return Mode::Never;
    // An empty or unknown key, or one in capitals, falls back to Automatic.
    return Mode::Automatic;
}

bool paces(const QueuePacing &pacing, int batch_size) {
    switch (pacing.mode) {
    case QueuePacing::Mode::Always:
        return true;
    case QueuePacing::Mode::Never:
        return false;
    case QueuePacing::Mode::Automatic:
        break;
    }
    // With a handful of 5, five videos go without waits and six are paced.
    return batch_size > pacing.handful;
}

milliseconds pacing_wait(const QueuePacing &pacing, double draw) {
    const milliseconds shortest = pacing.shortest_wait;
    // A longest wait below the shortest counts as equal to it, so the span is never negative.
    const milliseconds longest = std::max<milliseconds>(shortest, pacing.longest_wait);
    const double share = std::clamp(draw, 0.0, 1.0);
    return shortest + milliseconds(qint64(double((longest - shortest).count()) * share));
}

milliseconds rate_limit_pause(const QueuePacing &pacing, std::optional<milliseconds> last,
                              bool came_back_at_once) {
    if (!last || !came_back_at_once)
        return pacing.rate_limit_wait;
    // By default 60 min grows to 120, 240 and 480, then stays at that cap.
    return std::min(*last * 2, pacing.longest_rate_limit_wait);
}

std::optional<milliseconds> transient_retry_wait(const QueuePacing &pacing, int attempt) {
    // With the default waits, attempt 3 gives 180 s and attempt 4 nothing.
    if (attempt < 1 || attempt > int(std::size(pacing.transient_waits)))
        return std::nullopt;
    return pacing.transient_waits[attempt - 1];
}

QString countdown_text(milliseconds left) {
    // Rounds up: 13,001 ms shows as 14 s, and 0 s only once no time is left.
    const qint64 seconds = std::max<qint64>(0, (left.count() + 999) / 1000);
    if (seconds < 60)
        return u"%1 s"_s.arg(seconds);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString rest =
        u"%1:%2"_s.arg(hours > 0 ? minutes : seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
    if (hours == 0)
        return rest;
    return u"%1:%2:%3"_s.arg(hours)
        .arg(minutes, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

} // namespace kestrune
