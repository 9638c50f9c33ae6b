/*
 * Fetches one page over HTTP or HTTPS and turns each way it can end into either the body or a
 * typed failure. get() checks the address, starts the request and waits in a local event loop,
 * where handlers collect the body and two timers watch the deadline and the thread's interruption
 * flag. Whatever ends the fetch early records its reason before aborting, and the code after the
 * loop reads that reason ahead of the reply's own status and error. The client in use sits in one
 * process-wide slot, which set_http_client() can refill.
 */
#include "platform/http_client.h"

#include "platform/client_slot.h"
#include "platform/failures.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

ClientSlot<HttpClient, QtHttpClient> &slot() {
    static ClientSlot<HttpClient, QtHttpClient> client;
    return client;
}

} // namespace

QString PageLimitExceeded::describe() const {
    return u"PageLimitExceeded: "_s + reason();
}

namespace {

QString amount(qint64 bytes) {
    if (bytes >= 1024 * 1024)
        return QString::number(double(bytes) / (1024 * 1024), 'g', 4) + u" MiB"_s;
    if (bytes >= 1024)
        return QString::number(double(bytes) / 1024, 'g', 4) + u" KiB"_s;
    return QString::number(bytes) + u" bytes"_s;
}

QString seconds(std::chrono::milliseconds time) {
    return QString::number(double(time.count()) / 1000, 'g', 4) + u" s"_s;
}

} // namespace

QtHttpClient::QtHttpClient()
    : QtHttpClient(Limits{}) {}

QtHttpClient::QtHttpClient(Limits limits)
    : limits_(limits) {}

QByteArray QtHttpClient::get(const QString &address) {
    const QUrl url(address);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s))
        throw ValueFailure(u"not an http or https address: "_s + address);
    if (url.host().isEmpty())
        throw ValueFailure(u"no host in the address: "_s + address);

    QNetworkRequest request(url);
    // Follows redirects, but not from https down to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MAX_REDIRECTS);
    // This limit concerns silence on the wire, while the deadline timer below bounds the total
    // time. A server that keeps sending a few bytes passes the first and is ended by the second.
    request.setTransferTimeout(int(limits_.stall.count()));
    trust_shipped_roots(request);

    enum class Cut { None, TooLarge, Deadline, Stopped };
    Cut cut = Cut::None;
    QByteArray body;

    // Declared before the reply so that it is destroyed after it. The manager is the reply's
    // parent, and in the reverse order the reply would be deleted twice.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The reply buffers no more than this itself, so the memory taken stays
    // near the cap however much the server sends.
    reply->setReadBufferSize(64 * 1024);
    QEventLoop loop;
    const auto stop = [&](Cut why) {
        // The first reason wins. It is set before abort(), which emits finished() and may run
        // other handlers, so take() already sees it and adds nothing.
        if (cut == Cut::None)
            cut = why;
        reply->abort();
    };
    const auto take = [&] {
        if (cut != Cut::None)
            return;
        // Checked before appending, so the body never grows past the cap; one of exactly max_bytes
        // is accepted.
        if (body.size() + reply->bytesAvailable() > limits_.max_bytes) {
            stop(Cut::TooLarge);
            return;
        }
        body += reply->readAll();
    };
    // A declared length over the cap ends the fetch before the body is read. A reply without that
    // header is still caught by the count in take().
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.max_bytes)
            stop(Cut::TooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { stop(Cut::Deadline); });
    deadline.start(limits_.deadline);
    QTimer poll;
    // An interruption request sends no signal, so the flag has to be polled.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (QThread::currentThread()->isInterruptionRequested())
            stop(Cut::Stopped);
    });
    poll.start(50);
    // A quit() before exec() has no effect, so entering the loop with a finished reply would wait
    // for a signal that has already gone by.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Collects what arrived after the last readyRead; after a cut it does nothing.
    take();

    // Must come before the reply's error: abort() leaves OperationCanceledError there, which would
    // otherwise be reported as a stall.
    switch (cut) {
    case Cut::Stopped:
        throw RunStopped();
    case Cut::TooLarge:
        throw PageLimitExceeded(u"The page at this address is larger than "_s +
                                amount(limits_.max_bytes) +
                                u", more than any channel page; Kestrune stopped reading it."_s);
    case Cut::Deadline:
        throw PageLimitExceeded(u"The page at this address did not arrive within "_s +
                                seconds(limits_.deadline) + u"; Kestrune stopped waiting."_s);
    case Cut::None:
        break;
    }

    // Qt reports error statuses through error() as well, so the status is looked at first to keep
    // its code and phrase. The address reported is the one reached after redirects.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 400) {
        throw HttpErrorStatus(
            status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
            reply->url().toString());
    }
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return body;
    case QNetworkReply::OperationCanceledError:
        // What a transfer time-out looks like from here.
        throw AddressFailure(u"no data for "_s + seconds(limits_.stall) + u" from "_s +
                             url.toString());
    default:
        throw AddressFailure(reply->errorString());
    }
}

void trust_shipped_roots(QNetworkRequest &request) {
    if (request.url().scheme() != u"https"_s || !QSslSocket::supportsSsl())
        return;
    const QString bundle = QFile::decodeName(qgetenv("SSL_CERT_FILE"));
    const QList<QSslCertificate> roots =
        bundle.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(bundle);
    // An empty list would leave no root to check against and fail every handshake, so the default
    // configuration stays. A filled one replaces the default roots instead of adding to them.
    if (roots.isEmpty())
        return;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(roots);
    request.setSslConfiguration(ssl);
}

// The caller shares ownership, so a fetch that holds this pointer keeps its client alive when
// another is set meanwhile.
std::shared_ptr<HttpClient> http_client() {
    return slot().get();
}

void set_http_client(std::shared_ptr<HttpClient> client) {
    slot().set(std::move(client));
}

} // namespace kestrune
