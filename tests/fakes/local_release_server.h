#pragma once

// An HTTPS server for tests on 127.0.0.1 and a free port, with a certificate
// made for it, laid out like a project's "latest release" downloads:
//   /<project>/releases/latest/download/<file>   302 to the tagged release,
//   /<project>/releases/download/<tag>/<file>    302 to the mirror,
//   /mirror/<tag>/<file>                         the file itself.
// A file can also be cut short (the connection closes before the announced
// length) or stall (part of it is sent, then nothing more). It runs in a
// thread of its own, so it answers while the test's thread waits.

#include <QAtomicInteger>
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

class LocalReleaseServer {
public:
    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QByteArray location;
        qsizetype cut_at = -1;   // close the connection after this many bytes of the body
        qsizetype stall_at = -1; // send this many bytes of the body, then nothing
        // Instead of the body: bytes without end and without a length, as
        // fast as they are taken.
        bool endless = false;
    };

    // Whether this machine can run the server: a TLS backend and openssl to
    // make the certificate.
    static QString missing() {
        if (!QSslSocket::supportsSsl())
            return QStringLiteral("no TLS backend");
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            return QStringLiteral("openssl is not installed");
        return {};
    }

    LocalReleaseServer() {
        const QString key = dir_.filePath(QStringLiteral("key.pem"));
        certificate_ = dir_.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate_,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        openssl.waitForFinished(60'000);
        QFile key_file(key);
        key_file.open(QIODevice::ReadOnly);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate::fromPath(certificate_).value(0));
        config.setPrivateKey(QSslKey(&key_file, QSsl::Ec));

        thread_.start();
        server_ = new QSslServer;
        server_->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            server_,
            [this, config] {
                server_->setSslConfiguration(config);
                QObject::connect(server_, &QTcpServer::pendingConnectionAvailable, server_,
                                 [this] { accept(); });
                server_->listen(QHostAddress::LocalHost, 0);
                port_ = server_->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~LocalReleaseServer() {
        QMetaObject::invokeMethod(
            server_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    LocalReleaseServer(const LocalReleaseServer &) = delete;
    LocalReleaseServer &operator=(const LocalReleaseServer &) = delete;

    // The certificate to trust (name it in SSL_CERT_FILE).
    QString certificate() const { return certificate_; }
    // What stands for "https://github.com".
    QString base() const { return QStringLiteral("https://127.0.0.1:") + QString::number(port_); }

    void set_response(const QString &path, const Response &response) {
        const QMutexLocker lock(&mutex_);
        routes_.insert(path, response);
    }

    // Publishes a file as part of the project's newest release.
    void publish(const QString &project, const QString &tag, const QString &file,
                 const Response &response) {
        const QString tagged =
            u'/' + project + QStringLiteral("/releases/download/") + tag + u'/' + file;
        const QString mirror = QStringLiteral("/mirror/") + tag + u'/' + file;
        set_response(u'/' + project + QStringLiteral("/releases/latest/download/") + file,
                     redirect(base() + tagged));
        set_response(tagged, redirect(base() + mirror));
        set_response(mirror, response);
    }
    void publish(const QString &project, const QString &tag, const QString &file,
                 const QByteArray &body) {
        Response response;
        response.body = body;
        publish(project, tag, file, response);
    }

    // Forgets every file and request.
    void clear() {
        const QMutexLocker lock(&mutex_);
        routes_.clear();
        requests_.clear();
    }

    // Bytes sent of endless bodies so far.
    qint64 endless_sent() const { return endless_sent_.loadRelaxed(); }

    // The paths asked for so far, in order.
    QStringList requests() const {
        const QMutexLocker lock(&mutex_);
        return requests_;
    }

private:
    static Response redirect(const QString &to) {
        Response response;
        response.status = 302;
        response.reason = "Found";
        response.location = to.toUtf8();
        return response;
    }

    void accept() {
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { answer(socket); });
        }
    }

    void answer(QTcpSocket *socket) {
        const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path =
            QString::fromUtf8(request.left(request.indexOf('\r')).split(' ').value(1));
        Response response;
        {
            const QMutexLocker lock(&mutex_);
            requests_.append(path);
            const auto found = routes_.constFind(path);
            if (found == routes_.constEnd()) {
                response.status = 404;
                response.reason = "Not Found";
                response.body = "Not Found";
            } else {
                response = *found;
            }
        }
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason +
            "\r\nContent-Type: application/octet-stream" +
            (response.endless ? QByteArray()
                              : "\r\nContent-Length: " + QByteArray::number(response.body.size())) +
            "\r\nConnection: close\r\n";
        if (!response.location.isEmpty())
            head += "Location: " + response.location + "\r\n";
        socket->write(head + "\r\n");
        if (response.endless) {
            const QByteArray chunk(64 * 1024, 'x');
            // Keeps at most two chunks queued in the socket, counting what
            // waits there already encrypted: bytesToWrite() counts only what
            // is still to be encrypted, and topping that up at each write to
            // the network would let a backlog grow in this process's memory,
            // which the tests measure as the reader's, whenever the reader
            // takes less than a chunk at a time.
            auto *tls = qobject_cast<QSslSocket *>(socket);
            const auto more = [this, tls, chunk] {
                while (tls->state() == QAbstractSocket::ConnectedState &&
                       tls->bytesToWrite() + tls->encryptedBytesToWrite() < 2 * chunk.size()) {
                    tls->write(chunk);
                    endless_sent_.fetchAndAddRelaxed(chunk.size());
                }
            };
            QObject::connect(tls, &QSslSocket::encryptedBytesWritten, tls, more);
            more();
            return;
        }
        if (response.stall_at >= 0) {
            socket->write(response.body.left(response.stall_at));
            return; // and never another byte
        }
        socket->write(response.cut_at >= 0 ? response.body.left(response.cut_at) : response.body);
        socket->disconnectFromHost();
    }

    QTemporaryDir dir_;
    QString certificate_;
    QThread thread_;
    QSslServer *server_ = nullptr;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    QHash<QString, Response> routes_;
    QStringList requests_;
    QAtomicInteger<qint64> endless_sent_{0};
};
