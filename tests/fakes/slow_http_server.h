#pragma once

// An HTTP/1.1 server on 127.0.0.1 that answers every request badly, in a
// thread of its own: a page that trickles in one byte at a time without end,
// a page that stops after its first bytes, or an endless page sent as fast
// as the client takes it. Each answer is produced as it goes, so the server
// itself holds no large body in memory.

#include <QAtomicInteger>
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

class SlowHttpServer {
public:
    enum class Mode {
        Trickle, // one byte of an endless page every trickle_ms
        Stall,   // the status line, the headers and a few bytes, then nothing
        Endless, // an endless page, 64 KiB at a time, as fast as it is taken
    };

    explicit SlowHttpServer(Mode mode, int trickle_ms = 100)
        : mode_(mode)
        , trickle_ms_(trickle_ms) {
        thread_.start();
        server_ = new QTcpServer;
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

    ~SlowHttpServer() {
        QMetaObject::invokeMethod(
            server_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    SlowHttpServer(const SlowHttpServer &) = delete;
    SlowHttpServer &operator=(const SlowHttpServer &) = delete;

    QString url(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:") + QString::number(port_) + path;
    }
    // Body bytes sent so far, over all connections.
    qint64 sent() const { return sent_.loadRelaxed(); }
    int requests() const { return requests_.loadRelaxed(); }

private:
    void accept() {
        while (QTcpSocket *socket = server_->nextPendingConnection()) {
            // Children of the server, so that they go with it.
            socket->setParent(server_);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                requests_.fetchAndAddRelaxed(1);
                answer(socket);
            });
        }
    }

    void answer(QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
        switch (mode_) {
        case Mode::Stall:
            send(socket, "<html>");
            break;
        case Mode::Trickle: {
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    send(socket, "x");
            });
            timer->start(trickle_ms_);
            break;
        }
        case Mode::Endless: {
            const QByteArray chunk(64 * 1024, 'x');
            // Keeps at most two chunks queued in the socket.
            const auto more = [this, socket, chunk] {
                while (socket->state() == QAbstractSocket::ConnectedState &&
                       socket->bytesToWrite() < 2 * chunk.size())
                    send(socket, chunk);
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            break;
        }
        }
    }

    void send(QTcpSocket *socket, const QByteArray &bytes) {
        socket->write(bytes);
        sent_.fetchAndAddRelaxed(bytes.size());
    }

    Mode mode_;
    int trickle_ms_;
    QThread thread_;
    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    QAtomicInteger<qint64> sent_{0};
    QAtomicInteger<int> requests_{0};
};
