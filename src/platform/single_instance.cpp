#include "platform/single_instance.h"

#include "platform/diagnostics.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// A handover is one line naming what it is, one line of address, and the
// answer "OK": anything else on the socket is not a Kestrune and is dropped.
constexpr QByteArrayView GREETING = "kestrune-open\n";
constexpr QByteArrayView ANSWER = "OK\n";

// How long a peer may take to say its two lines.
constexpr int PEER_TIMEOUT_MS = 5000;

} // namespace

QString instance_server_name(const QString &profile_directory) {
    const QByteArray digest = QCryptographicHash::hash(
        QDir(profile_directory).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    const QString name = u"kestrune-"_s + QString::fromLatin1(digest.first(8).toHex());
#ifdef Q_OS_WIN
    return name;
#else
    // The runtime folder belongs to the user alone (Qt makes sure of its
    // owner and rights, or makes a private one); a name in the shared
    // temporary folder could be taken first by another user.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name + u".socket"_s);
#endif
}

SingleInstance::SingleInstance(const QString &profile_directory, QObject *parent)
    : QObject(parent)
    , profile_directory_(profile_directory)
    , server_name_(instance_server_name(profile_directory))
    , lock_(QDir(profile_directory).filePath(u"instance.lock"_s)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = server_.nextPendingConnection())
            take_connection(peer);
    });
}

SingleInstance::~SingleInstance() {
    server_.close();
}

SingleInstance::Role SingleInstance::claim(const QString &address, std::chrono::milliseconds wait,
                                           Listening listening) {
    if (!QDir().mkpath(profile_directory_)) {
        // Nothing of the profile can be written anyway; the program runs
        // and says so where it writes.
        problem_ =
            tr("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(profile_directory_));
        return Role::First;
    }
    const QDeadlineTimer deadline(wait);
    while (true) {
        if (lock_.try_lock()) {
            if (listening == Listening::Now)
                listen();
            return Role::First;
        }
        if (lock_.error() != FileLock::Error::Held) {
            // A lock that cannot be made at all (a read-only profile): no
            // other process can hold it either.
            return Role::First;
        }
        if (hand_over(address,
                      std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0))))
            return Role::Handed;
        if (deadline.hasExpired())
            break;
        // The holder may be starting and not listen yet, or be ending.
        QThread::msleep(100);
    }
    problem_ = tr("Another Kestrune runs with these settings but does not answer. Close it, or "
                  "end it in the system's task list, and start Kestrune again.");
    return Role::Failed;
}

bool SingleInstance::listen() {
    if (server_.isListening())
        return true;
    // A socket left by a process that crashed would refuse the name.
    QLocalServer::removeServer(server_name_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(server_name_))
        return true;
    // The program works without it; later starts then wait and say so.
    diagnostic_line(u"Could not listen for later starts at "_s + server_name_ + u": "_s +
                    server_.errorString());
    return false;
}

bool SingleInstance::hand_over(const QString &address, std::chrono::milliseconds wait) {
    QLocalSocket socket;
    socket.connectToServer(server_name_);
    const int timeout = int(std::min<qint64>(wait.count(), PEER_TIMEOUT_MS));
    if (!socket.waitForConnected(timeout))
        return false;
    QByteArray message = GREETING.toByteArray();
    QString line = address;
    line.remove(u'\n').remove(u'\r');
    message += line.toUtf8().left(MOST_MESSAGE_BYTES - GREETING.size() - 1) + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeout))
        return false;
    QByteArray answer;
    QDeadlineTimer answered(timeout);
    while (answer.size() < ANSWER.size() && !answered.hasExpired()) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(answered.remainingTime(), 1))))
            break;
        answer += socket.read(ANSWER.size() - answer.size());
    }
    return answer == ANSWER;
}

void SingleInstance::take_connection(QLocalSocket *peer) {
    // A peer that says nothing, or too much, is cut off.
    auto *timer = new QTimer(peer);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, peer, &QLocalSocket::abort);
    timer->start(PEER_TIMEOUT_MS);
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        const QByteArray message = peer->peek(MOST_MESSAGE_BYTES + 1);
        const qsizetype known = std::min(GREETING.size(), message.size());
        if (message.size() > MOST_MESSAGE_BYTES || !message.startsWith(GREETING.first(known))) {
            peer->abort();
            return;
        }
        const qsizetype end = message.indexOf('\n', GREETING.size());
        if (end < 0)
            return; // the rest is on its way
        peer->read(end + 1);
        const QString address =
            QString::fromUtf8(message.sliced(GREETING.size(), end - GREETING.size())).trimmed();
        peer->write(ANSWER.toByteArray());
        peer->disconnectFromServer();
        Q_EMIT addressReceived(address);
    });
}

} // namespace kestrune
