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
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

ClientSlot<HttpClient, QtHttpClient> &slot() {
    static ClientSlot<HttpClient, QtHttpClient> client;
    return client;
}

} // namespace

QByteArray QtHttpClient::get(const QString &address) {
    const QUrl url(address);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s))
        throw ValueFailure(u"not an http or https address: "_s + address);
    if (url.host().isEmpty())
        throw ValueFailure(u"no host in the address: "_s + address);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MAX_REDIRECTS);
    request.setTransferTimeout(int(TIME_LIMIT.count()));
    if (scheme == u"https"_s && QSslSocket::supportsSsl()) {
        // The bundle we ship (or whatever the environment names) is the one
        // trust store, on every platform alike.
        const QString bundle = QFile::decodeName(qgetenv("SSL_CERT_FILE"));
        const QList<QSslCertificate> roots =
            bundle.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(bundle);
        if (!roots.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.setCaCertificates(roots);
            request.setSslConfiguration(ssl);
        }
    }

    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 400) {
        throw HttpErrorStatus(
            status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
            reply->url().toString());
    }
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return reply->readAll();
    case QNetworkReply::OperationCanceledError:
        // What a transfer time-out looks like from here.
        throw AddressFailure(u"no answer within "_s + QString::number(TIME_LIMIT.count() / 1000) +
                             u" s from "_s + url.toString());
    default:
        throw AddressFailure(reply->errorString());
    }
}

std::shared_ptr<HttpClient> http_client() {
    return slot().get();
}

void set_http_client(std::shared_ptr<HttpClient> client) {
    slot().set(std::move(client));
}

} // namespace kestrune
