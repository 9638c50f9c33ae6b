#pragma once

#include <QString>

#include <chrono>
#include <memory>

class QLockFile;

namespace kestrune {

// A lock on a file that one process may use at a time (a profile, a
// library), held from a successful try_lock() until the object goes. A lock
// whose process is gone, however it ended, is free again.
//
// On Unix the lock is the kernel's: an flock() on the lock file, which the
// kernel lets go when the process ends, so no process id has to be judged
// and nothing is synced to the disk (QLockFile syncs its file, which on a
// disk busy with a build held the window back). The file names the holder
// as QLockFile does, so an older Kestrune waiting on it sees a live process.
// Elsewhere it is a QLockFile.
class FileLock final {
public:
    enum class Error {
        None,
        Held,       // another process (or another lock in this one) holds it
        Unwritable, // the lock file cannot be made: nobody can hold it
    };

    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock, trying again for up to `wait` while another holds it.
    bool try_lock(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    Error error() const { return error_; }

private:
    bool try_once();

    QString path_;
    Error error_ = Error::None;
#ifdef Q_OS_UNIX
    int fd_ = -1;
#else
    std::unique_ptr<QLockFile> lock_;
#endif
};

} // namespace kestrune
