#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kestrune {

// What the release list of yt-dlp last said about its newest release.
struct ReleaseAnswer {
    // The newest release's tag ("2026.12.01"); empty when the list has never
    // been read.
    QString latest;
    // When the list last answered, and when it was last asked (answered or
    // not): it is asked at most once a day.
    QDateTime read_at;
    QDateTime asked_at;

    bool operator==(const ReleaseAnswer &) const = default;
};

// Where the last answer is kept between runs.
class ReleaseAnswerStore {
public:
    virtual ~ReleaseAnswerStore() = default;
    virtual std::optional<ReleaseAnswer> load() const = 0;
    virtual void save(const ReleaseAnswer &answer) = 0;
};

// The answer as a small JSON file, by default "release-check.json" in the
// application's data folder. A file that is missing or cannot be read is no
// answer.
class JsonReleaseAnswerStore final : public ReleaseAnswerStore {
public:
    explicit JsonReleaseAnswerStore(QString path = default_path());
    static QString default_path();

    std::optional<ReleaseAnswer> load() const override;
    void save(const ReleaseAnswer &answer) override;

private:
    QString path_;
};

// An answer is trusted this long after the list gave it; an older one counts
// only when it names a newer release than the one installed.
inline constexpr int RELEASE_ANSWER_TRUSTED_DAYS = 7;
// The list is asked again only this long after the last question.
inline constexpr std::chrono::hours RELEASE_CHECK_INTERVAL{24};

// Whether the list should be asked now.
bool release_check_due(const std::optional<ReleaseAnswer> &last, const QDateTime &now);

// The tag that the address of the newest release leads to, read from the
// redirect that the release list answers with; empty when the list could not
// be read (offline, refused, timed out, another answer). Blocks until then
// or until the calling thread is asked to stop; for worker threads.
QString read_latest_ytdlp_release(std::chrono::milliseconds time_limit);

// Asks the list through `read_latest` when it is due, keeps what it says in
// the store, and gives the answer to judge by (the last good one when the
// list cannot be read now).
std::optional<ReleaseAnswer> refresh_release_answer(ReleaseAnswerStore &store, const QDateTime &now,
                                                    const std::function<QString()> &read_latest);

} // namespace kestrune
