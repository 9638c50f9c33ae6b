#pragma once

#include <QByteArray>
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

// Qt Network. The fetch waits in a local event loop of the calling thread
// that handles no user input: on the GUI thread the window goes on painting
// but takes no clicks or keys until the page is in. Redirects are followed;
// server certificates are checked against the bundle named by SSL_CERT_FILE.
class QtHttpClient final : public HttpClient {
public:
    static constexpr std::chrono::milliseconds TIME_LIMIT{20'000};
    static constexpr int MAX_REDIRECTS = 10;

    QByteArray get(const QString &address) override;
};

std::shared_ptr<HttpClient> http_client();
// nullptr puts the Qt Network client back.
void set_http_client(std::shared_ptr<HttpClient> client);

} // namespace kestrune
