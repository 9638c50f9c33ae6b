/*
 * Learns the tag of the newest yt-dlp release and remembers it between runs.
 * refresh_release_answer drives this: it loads the stored answer, lets release_check_due judge by
 * the time of the last question, calls the reader it was given when one is due, and saves the
 * outcome whether or not a tag came back. read_latest_ytdlp_release gets a tag without downloading
 * any file, from the target of a redirect.
 */
#include "platform/release_check.h"

#include "platform/app_paths.h"
#include "platform/http_client.h"
#include "platform/managed_tools.h"
#include "platform/tool_installer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace kestrune {

JsonReleaseAnswerStore::JsonReleaseAnswerStore(QString path)
    : path_(std::move(path)) {}

QString JsonReleaseAnswerStore::default_path() {
    return app_data_directory() + u"/release-check.json"_s;
}

std::optional<ReleaseAnswer> JsonReleaseAnswerStore::load() const {
    QFile file(path_);
    // A few hundred bytes; anything much larger is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    ReleaseAnswer answer;
    answer.latest = object.value(u"latest"_s).toString();
    answer.read_at = QDateTime::fromString(object.value(u"read_at"_s).toString(), Qt::ISODate);
    answer.asked_at = QDateTime::fromString(object.value(u"asked_at"_s).toString(), Qt::ISODate);
    // The time of the last question decides when to ask next, so a file without it counts as no
    // answer. A blank tag or read_at is let through: a first question that failed is stored that
    // way.
    if (!answer.asked_at.isValid())
        return std::nullopt;
    return answer;
}

void JsonReleaseAnswerStore::save(const ReleaseAnswer &answer) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const QJsonObject object{
        {u"latest"_s, answer.latest},
        {u"read_at"_s, answer.read_at.isValid() ? answer.read_at.toString(Qt::ISODate) : QString()},
        {u"asked_at"_s, answer.asked_at.toString(Qt::ISODate)},
    };
    // Written whole or not at all: a run that ends half-way leaves the last
    // answer as it was.
    QSaveFile file(path_);
    // A failed write is silent; the next load then sees the older answer, or none.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

bool release_check_due(const std::optional<ReleaseAnswer> &last, const QDateTime &now) {
    if (!last || !last->asked_at.isValid())
        return true;
    // The interval is 86400 seconds: a question asked 86399 seconds ago is not due yet, one asked
    // 86400 seconds ago is.
    const qint64 seconds = last->asked_at.secsTo(now);
    // A clock set back makes the last question lie in the future.
    return seconds < 0 || seconds >= std::chrono::seconds(RELEASE_CHECK_INTERVAL).count();
}

QString read_latest_ytdlp_release(std::chrono::milliseconds time_limit) {
    const QString checksums = release_files(ManagedTool::YtDlp).checksums;
    QNetworkRequest request(latest_release_url(ManagedTool::YtDlp, checksums));
    // Only the first answer matters: it names the release it leads to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(time_limit.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Kestrune/" KESTRUNE_VERSION));
    trust_shipped_roots(request);

    QNetworkAccessManager manager;
    // Declared after the manager so that it is destroyed first; the manager is the reply's parent
    // and would otherwise delete it as well.
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // An interruption request sends no signal, so it is polled every 100 ms. abort() makes the
    // reply emit finished, which ends the loop the same way as an answer or a timeout.
    QTimer stop_check;
    QObject::connect(&stop_check, &QTimer::timeout, &loop, [&] {
        if (QThread::currentThread()->isInterruptionRequested())
            reply->abort();
    });
    stop_check.start(100);
    // A quit that comes before exec() has no effect, so waiting for a reply already finished would
    // never end.
    if (!reply->isFinished())
        loop.exec();

    // Without an HTTP answer the attribute is missing and reads as 0, which fails the range test
    // just as 200 or 404 does.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 300 || status >= 400)
        return {};
    // A redirect target may be relative, so it is resolved against the address that was asked.
    const QUrl to = reply->url().resolved(
        reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    // .../releases/download/<tag>/<file>
    const QStringList parts = to.path().split(u'/');
    // Counted from the end, the parts are the file, the tag and "download", so
    // "/download/2026.12.01/" plus the file name splits into four with an empty first part. The
    // size test comes first because it keeps the indexes in range.
    if (parts.size() < 4 || parts.last() != checksums || parts[parts.size() - 3] != u"download")
        return {};
    return parts[parts.size() - 2];
}

std::optional<ReleaseAnswer> refresh_release_answer(ReleaseAnswerStore &store, const QDateTime &now,
                                                    const std::function<QString()> &read_latest) {
    std::optional<ReleaseAnswer> answer = store.load();
    if (!release_check_due(answer, now))
        return answer;
    if (!answer)
        answer.emplace();
    // Set even if the read below fails, so that being offline costs one attempt per interval and
    // not one per call. The earlier tag and its read_at then stay as they were.
    answer->asked_at = now;
    if (const QString latest = read_latest(); !latest.isEmpty()) {
        answer->latest = latest;
        answer->read_at = now;
    }
    store.save(*answer);
    return answer;
}

} // namespace kestrune
