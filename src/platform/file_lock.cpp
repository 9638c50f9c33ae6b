#include "platform/file_lock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrune {

FileLock::FileLock(QString path)
    : path_(std::move(path)) {}

bool FileLock::try_lock(std::chrono::milliseconds wait) {
    const QDeadlineTimer deadline(wait);
    while (!try_once()) {
        if (error_ != Error::Held || deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

#ifdef Q_OS_UNIX

FileLock::~FileLock() {
    if (fd_ < 0)
        return;
    // Removed while still held: a process that opened the file meanwhile
    // finds, once it has the lock, that the path names another file.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
}

bool FileLock::try_once() {
    if (fd_ >= 0)
        return true;
    const QByteArray name = QFile::encodeName(path_);
    for (;;) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            error_ = Error::Unwritable;
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            error_ = held ? Error::Held : Error::Unwritable;
            return false;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::stat(name.constData(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            fd_ = fd;
            break;
        }
        // The holder before removed the file between the open and the lock.
        ::close(fd);
    }
    // Process id, program name and host, the lines QLockFile reads.
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QString();
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd_, 0) == 0 && ::write(fd_, holder.constData(), size_t(holder.size())) < 0) {
        // Only an older Kestrune reads it; the lock holds all the same.
    }
    error_ = Error::None;
    return true;
}

#else

FileLock::~FileLock() = default;

bool FileLock::try_once() {
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(path_);
        // Only a lock whose process is gone is stale, however old it is.
        lock_->setStaleLockTime(0);
    }
    if (lock_->tryLock(0)) {
        error_ = Error::None;
        return true;
    }
    error_ = lock_->error() == QLockFile::LockFailedError ? Error::Held : Error::Unwritable;
    return false;
}

#endif

} // namespace kestrune
