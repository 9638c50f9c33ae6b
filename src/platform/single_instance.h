#pragma once

#include "platform/file_lock.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <chrono>

namespace kestrune {

// One Kestrune per profile: the settings file and the library are written by
// one process only, and two windows on one download folder would fetch the
// same videos at once. The first process of a profile holds its lock and
// listens; a later one hands its address (if any) to it and leaves. A lock
// left by a process that no longer runs is taken over.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,  // this process has the profile
        Handed, // the process that has it took the address and came to the front
        Failed, // it has it but did not answer; problem() says so
    };

    // `profile_directory` is the folder of the files one process may write.
    explicit SingleInstance(const QString &profile_directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // When the process that takes the profile starts to listen for later
    // starts: at once, or on the call of listen(), which a window can leave
    // until it is on the screen (opening the socket with its owner-only
    // rights takes a temporary folder and a rename). A later start in
    // between waits and tries again, as it does for a process still starting.
    enum class Listening { Now, Later };

    // Takes the profile, or hands `address` (empty: just come to the front)
    // to the process that has it, waiting at most `wait` for its answer.
    Role claim(const QString &address, std::chrono::milliseconds wait = std::chrono::seconds(10),
               Listening listening = Listening::Now);
    // Listens for later starts, unless it does already; only for the process
    // that has the profile.
    bool listen();

    const QString &problem() const { return problem_; }
    // Where the process that has the profile listens.
    const QString &server_name() const { return server_name_; }

    // The largest message a handover may send: an address is far shorter.
    static constexpr qsizetype MOST_MESSAGE_BYTES = 16 * 1024;

Q_SIGNALS:
    // A later start handed this over; empty when it gave no address.
    void addressReceived(const QString &address);

private:
    bool hand_over(const QString &address, std::chrono::milliseconds wait);
    void take_connection(QLocalSocket *peer);

    QString profile_directory_;
    QString server_name_;
    FileLock lock_;
    QLocalServer server_;
    QString problem_;
};

// The server name of a profile: a socket in the user's runtime folder on
// Unix (only its owner can reach it), a named pipe on Windows.
QString instance_server_name(const QString &profile_directory);

} // namespace kestrune
