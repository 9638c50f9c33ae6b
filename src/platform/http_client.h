#pragma once

#include "platform/failures.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <memory>

namespace kestrune {

// One GET of an address, the whole body read as bytes. Fails with
// HttpErrorStatus (the server answered with an error status), AddressFailure
// (no such host, no connection, failed handshake, no answer in time) or
// ValueFailure (not an http or https address).
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual QByteArray get(const QString &address) = 0;
};

// A page fetch that went past one of the client's limits: too large a body or
// no whole answer before the deadline. Its message is meant for the user.
class PageLimitExceeded : public AddressFailure {
public:
    using AddressFailure::AddressFailure;
    QString describe() const override;
};

// Qt Network. The fetch waits in a local event loop of the calling thread, so
// it belongs on a worker thread: there an interruption request of the thread
// ends it within a poll, as RunStopped. Redirects are followed; server
// certificates are checked against the bundle named by SSL_CERT_FILE.
class QtHttpClient final : public HttpClient {
public:
    struct Limits {
        // No byte for this long ends the fetch.
        std::chrono::milliseconds stall{20'000};
        // The whole answer, however slowly it trickles in, by then.
        std::chrono::milliseconds deadline{60'000};
        // The largest body taken; held in memory, so it bounds the memory too.
        qint64 max_bytes = 16 * 1024 * 1024;
    };
    static constexpr int MAX_REDIRECTS = 10;

    QtHttpClient();
    explicit QtHttpClient(Limits limits);
    QByteArray get(const QString &address) override;

private:
    Limits limits_;
};

// Makes an HTTPS request trust the roots of the bundle that SSL_CERT_FILE
// names (start-up points it at the one we ship), so that every fetch of the
// program has the same trust store on every platform. Changes nothing for
// plain HTTP, without TLS, or when the bundle holds no certificate.
void trust_shipped_roots(QNetworkRequest &request);

std::shared_ptr<HttpClient> http_client();
// nullptr puts the Qt Network client back.
void set_http_client(std::shared_ptr<HttpClient> client);

} // namespace kestrune
