/*
 * Answers each request from a table of prepared responses. The test's thread fills the table and
 * reads back the log of requested paths, while connections are accepted, parsed and answered in
 * the server's thread, so one mutex guards both the table and the log. A request is collected
 * until its headers are complete, matched to a route, checked for a required cookie, narrowed to a
 * byte range if asked, and written out before the connection is closed. The constructor returns
 * only after the listen call has run, so the port can be read from then on.
 */
#pragma once

// An HTTP/1.1 server for tests, on 127.0.0.1 and a free port, running in a
// thread of its own so that it answers even while the test's thread is busy
// (a page fetch that holds the GUI thread, a yt-dlp run waited for). It serves
// given bytes or files at exact paths (query included; a path given without
// one answers any query), error statuses, redirects and, where asked, byte
// ranges; anything else is a 404.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray content_type = "text/html; charset=utf-8";
        QByteArray body;
        QByteArray location; // for redirects
        bool ranges = false; // answer "Range: bytes=a-b" with 206
        // They are written straight before the blank line that ends the header block, so a missing
        // "\r\n" would run into it.
        QByteArray headers;  // more header lines, each ending in "\r\n"
        // A "name=value" the request's Cookie header must hold; without it
        // the answer is 403 Forbidden.
        QByteArray required_cookie;
    };

    LocalHttpServer() {
        thread_.start();
        server_ = new QTcpServer;
        // The server must live in the thread whose event loop delivers its connections; calls made
        // with it as context then run there too.
        server_->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            server_,
            [this] {
                QObject::connect(server_, &QTcpServer::newConnection, server_,
                                 [this] { accept(); });
                server_->listen(QHostAddress::LocalHost, 0);
                port_ = server_->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~LocalHttpServer() {
        // The server is deleted in its own thread, and that needs the event loop still running, so
        // this comes before quit(). Accepted sockets are the server's children and go with it.
        QMetaObject::invokeMethod(
            server_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    quint16 port() const { return port_; }
    QString url(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:") + QString::number(port_) + path;
    }

    void set_response(const QString &path, const Response &response) {
        const QMutexLocker lock(&mutex_);
        // A second response for the same path replaces the first, so a test can change an answer
        // between requests.
        routes_.insert(path, response);
    }

    void serve(const QString &path, const QByteArray &body,
               const QByteArray &content_type = "text/html; charset=utf-8") {
        Response response;
        response.body = body;
        response.content_type = content_type;
        set_response(path, response);
    }

    void serve_file(const QString &path, const QString &file_name, const QByteArray &content_type) {
        QFile file(file_name);
        Response response;
        // The contents are read once, here; later changes to the file do not show in the answers.
        if (file.open(QIODevice::ReadOnly))
            response.body = file.readAll();
        response.content_type = content_type;
        response.ranges = true;
        set_response(path, response);
    }

    void serve_status(const QString &path, int status, const QByteArray &reason,
                      const QByteArray &body = {}) {
        Response response;
        response.status = status;
        response.reason = reason;
        response.body = body;
        set_response(path, response);
    }

    void redirect(const QString &path, const QString &to, int status = 302) {
        Response response;
        response.status = status;
        response.reason = "Found";
        response.location = to.toUtf8();
        set_response(path, response);
    }

    // The paths asked for so far, in order.
    QStringList requests() const {
        const QMutexLocker lock(&mutex_);
        return requests_;
    }

private:
    void accept() {
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { read_request(socket); });
        }
    }

    void read_request(QTcpSocket *socket) {
        // The headers may arrive in several pieces, so what has come so far is kept as a property
        // of the socket and parsed only once the blank line is there.
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = request.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const QString path = QString::fromUtf8(first.value(1));
        QByteArray range;
        QByteArray cookies;
        for (const QByteArray &line : lines) {
            // Header names are matched in any case. trimmed() also drops the "\r" that splitting
            // at "\n" leaves behind.
            if (line.toLower().startsWith("range:"))
                range = line.mid(6).trimmed();
            if (line.toLower().startsWith("cookie:"))
                cookies = line.mid(7).trimmed();
        }

        Response response;
        {
            // The route is copied under the lock, so the rest of the answer is built without
            // holding it. The path is logged with its query, even when the answer turns out to be
            // 404 or 403.
            const QMutexLocker lock(&mutex_);
            requests_.append(path);
            auto found = routes_.constFind(path);
            // A path served without a query answers every query on it.
            if (found == routes_.constEnd())
                found = routes_.constFind(path.section(u'?', 0, 0));
            if (found == routes_.constEnd()) {
                response.status = 404;
                response.reason = "Not Found";
                response.body = "<html><body>Not Found</body></html>";
            } else {
                response = *found;
            }
        }
        // Cookies are separated by "; ", so after the split every one but the first starts with a
        // space: "a=1; b=2" gives "a=1" and " b=2". Hence the two comparisons.
        if (!response.required_cookie.isEmpty() &&
            !cookies.split(';').contains(response.required_cookie) &&
            !cookies.split(';').contains(' ' + response.required_cookie)) {
            // Starting from a fresh response keeps the route's body, extra headers and range
            // support out of the refusal.
            response = Response{};
            response.status = 403;
            response.reason = "Forbidden";
        }

        QByteArray body = response.body;
        QByteArray extra;
        if (response.ranges && response.status == 200 && range.startsWith("bytes=")) {
            const QList<QByteArray> bounds = range.mid(6).split('-');
            const qsizetype total = body.size();
            const qsizetype from = bounds.value(0).toLongLong();
            qsizetype to = bounds.value(1).isEmpty() ? total - 1 : bounds.value(1).toLongLong();
            to = std::min(to, total - 1);
            if (from < total && from <= to) {
                response.status = 206;
                response.reason = "Partial Content";
                extra = "Content-Range: bytes " + QByteArray::number(from) + '-' +
                        QByteArray::number(to) + '/' + QByteArray::number(total) + "\r\n";
                body = body.mid(from, to - from + 1);
            } else {
                response.status = 416;
                response.reason = "Range Not Satisfiable";
                extra = "Content-Range: bytes */" + QByteArray::number(total) + "\r\n";
                body.clear();
            }
        }
        if (response.ranges)
            extra += "Accept-Ranges: bytes\r\n";
        if (!response.location.isEmpty())
            extra += "Location: " + response.location + "\r\n";
        extra += response.headers;

        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason +
                      "\r\nContent-Type: " + response.content_type +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n" + extra + "\r\n");
        // A HEAD answer still carries the Content-Length of the body it leaves out.
        if (first.value(0) != "HEAD")
            socket->write(body);
        // Closes only after the queued bytes are written; the disconnected signal then deletes the
        // socket.
        socket->disconnectFromHost();
    }

    QThread thread_;
    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    // Mutable so that the const requests() can lock it.
    mutable QMutex mutex_;
    QHash<QString, Response> routes_;
    QStringList requests_;
};
