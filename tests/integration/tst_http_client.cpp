// The page fetch over TLS trusts the bundle named by SSL_CERT_FILE and
// nothing else: a local server with a certificate made for the test is
// accepted with that certificate as the bundle, and refused with the system's.

#include "platform/failures.h"
#include "platform/http_client.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHttpClient : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Lives in the same thread as the client under test, so it can accept and answer only while
    // client.get() lets the event loop run.
    QSslServer server;

private Q_SLOTS:
    void initTestCase() {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty())
            QSKIP("openssl is not installed");
        // The key is written without a pass phrase (-nodes), so that QSslKey can read it unaided.
        // The subjectAltName holds the IP address because the client connects by address and the
        // certificate has to match that.
        const QString key = dir.filePath(u"key.pem"_s);
        const QString cert = dir.filePath(u"cert.pem"_s);
        QCOMPARE(
            QProcess::execute(u"openssl"_s,
                              {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s,
                               u"-keyout"_s, key, u"-out"_s, cert, u"-days"_s, u"2"_s, u"-subj"_s,
                               u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s}),
            0);

        QFile key_file(key);
        QVERIFY(key_file.open(QIODevice::ReadOnly));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate::fromPath(cert).value(0));
        config.setPrivateKey(QSslKey(&key_file, QSsl::Rsa));
        server.setSslConfiguration(config);
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Content-Length has to match the body, which is 29 bytes long; a changed body
                    // needs a new number.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 29\r\nConnection: "
                                  "close\r\n\r\n{\"externalId\":\"UCsecurePage\"}");
                    // Closes only after the written bytes have been sent, so the answer is not cut
                    // off.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, which the test reads back with serverPort().
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    }

    // Runs after initTestCase(), so cert.pem exists by the time its name goes into a row.
    void trusts_only_the_named_bundle_data() {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("the server's own certificate") << dir.filePath(u"cert.pem"_s) << true;
        QTest::addRow("the system bundle") << u"/etc/ssl/certs/ca-certificates.crt"_s << false;
    }

    // Returning a body is right only in the accepted row, and an AddressFailure only in the
    // refused one. An HTTP error status fails both, because the server sends nothing but 200.
    void trusts_only_the_named_bundle() {
        QFETCH(QString, bundle);
        QFETCH(bool, accepted);
        const QByteArray before = qgetenv("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", QFile::encodeName(bundle));
        const QString address =
            u"https://127.0.0.1:"_s + QString::number(server.serverPort()) + u"/@x"_s;
        // Made anew for each row, after SSL_CERT_FILE has been set, so no client is carried over
        // from the other bundle.
        kestrune::QtHttpClient client;
        try {
            const QByteArray body = client.get(address);
            QVERIFY2(accepted, body.constData());
            QCOMPARE(body, QByteArray("{\"externalId\":\"UCsecurePage\"}"));
        } catch (const kestrune::HttpErrorStatus &failure) {
            QFAIL(qPrintable(failure.describe()));
        } catch (const kestrune::AddressFailure &failure) {
            QVERIFY2(!accepted, qPrintable(failure.describe()));
        }
        qputenv("SSL_CERT_FILE", before);
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
