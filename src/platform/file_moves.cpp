/*
 * Moves files by the system's own rename calls and sorts their error codes into a MoveFailure. A
 * move that must not replace anything goes from move_without_replacing() through with_retries() to
 * move_once(), and each failed try is put to retry_after(), which names a wait or ends the loop.
 * The refusal of a taken name is left to the system call itself, because a separate check
 * beforehand would leave a gap in which another program could create the file. move_replacing()
 * makes a single try outside that loop.
 */
#include "platform/file_moves.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// Doubling waits from 50 ms up to one second each; eight of them add up to
// 4.55 s.
constexpr int MAX_RETRIES = 8;
constexpr std::chrono::milliseconds FIRST_WAIT{50};
constexpr std::chrono::milliseconds LONGEST_WAIT{1000};

#ifndef Q_OS_WIN
// The code comes in as an argument because errno can change with the next library call. ENOTEMPTY
// counts as a taken name, since a rename onto a filled directory reports it.
MoveResult failure_of(int error) {
    const QString text = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
        return {MoveFailure::NameTaken, text};
    case EACCES:
    case EPERM:
        return {MoveFailure::AccessDenied, text};
    default:
        return {MoveFailure::Other, text};
    }
}

// Where the file system cannot say "not over an existing name" in the
// rename itself: a hard link fails when the name is taken, and the old name
// is dropped after. A file system without hard links (FAT, some network
// shares) gets the name reserved by creating it exclusively, and the rename
// then replaces only that empty file of ours.
MoveResult move_by_link(const QByteArray &from, const QByteArray &to) {
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return {};
    }
    // Only a taken name is final here. After any other link error the exclusive creation below
    // decides.
    if (errno == EEXIST)
        return failure_of(EEXIST);
    // O_CREAT with O_EXCL fails when the name exists, so success means this call made the file.
    // Its 0600 mode does not last: the rename brings the source file with its own mode.
    const int reserved = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (reserved < 0)
        return failure_of(errno);
    ::close(reserved);
    if (std::rename(from.constData(), to.constData()) != 0) {
        // Read errno before the placeholder is removed, as unlink() may overwrite it.
        const MoveResult failed = failure_of(errno);
        ::unlink(to.constData());
        return failed;
    }
    return {};
}
#endif

MoveResult move_once(const QString &from, const QString &to) {
#ifdef Q_OS_WIN
    // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing name.
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                    reinterpret_cast<const wchar_t *>(to.utf16()), 0))
        return {};
    const DWORD error = GetLastError();
    const QString text = qt_error_string(int(error));
    switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return {MoveFailure::NameTaken, text};
    case ERROR_SHARING_VIOLATION:
        return {MoveFailure::SharingViolation, text};
    case ERROR_ACCESS_DENIED:
        return {MoveFailure::AccessDenied, text};
    default:
        return {MoveFailure::Other, text};
    }
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#if defined(Q_OS_LINUX)
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return {};
    // These three codes say that the kernel or the file system does not support the flag, so the
    // link method gets its turn. Anything else, such as EEXIST, is a real answer and ends the try.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return failure_of(errno);
#elif defined(Q_OS_DARWIN)
    if (::renamex_np(source.constData(), target.constData(), RENAME_EXCL) == 0)
        return {};
    if (errno != ENOTSUP && errno != EINVAL)
        return failure_of(errno);
#endif
    return move_by_link(source, target);
#endif
}

} // namespace

MoveRules MoveRules::native() {
#ifdef Q_OS_WIN
    return windows();
#else
    return posix();
#endif
}

// With the Windows rules, tries 1 to 5 are followed by waits of 50, 100, 200, 400 and 800 ms. Try
// 6 would give 1600 ms and is cut to 1000, as are 7 and 8; a failed ninth try gets no wait and is
// final. `attempt` must be at least 1, or the shift count turns negative.
std::optional<std::chrono::milliseconds> retry_after(const MoveRules &rules, MoveFailure failure,
                                                     int attempt) {
    if (!rules.retry_held_files || attempt > MAX_RETRIES)
        return std::nullopt;
    if (failure != MoveFailure::SharingViolation && failure != MoveFailure::AccessDenied)
        return std::nullopt;
    return std::min(FIRST_WAIT * (1 << std::min(attempt - 1, 10)), LONGEST_WAIT);
}

// Sleeps on the calling thread, so a file that stays held blocks the caller for the sum of the
// waits. A success carries MoveFailure::None, for which retry_after() gives no wait either.
MoveResult with_retries(const MoveRules &rules, const std::function<MoveResult()> &attempt) {
    for (int tries = 1;; ++tries) {
        MoveResult result = attempt();
        const std::optional<std::chrono::milliseconds> wait =
            retry_after(rules, result.failure, tries);
        if (result.moved() || !wait)
            return result;
        QThread::msleep(static_cast<unsigned long>(wait->count()));
    }
}

MoveResult move_without_replacing(const QString &from, const QString &to, const MoveRules &rules) {
    return with_retries(rules, [&] { return move_once(from, to); });
}

// Never reports NameTaken on Windows, where a held or refused target shows up as one of the two
// access kinds.
MoveResult move_replacing(const QString &from, const QString &to) {
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                    reinterpret_cast<const wchar_t *>(to.utf16()), MOVEFILE_REPLACE_EXISTING))
        return {};
    const DWORD error = GetLastError();
    const MoveFailure kind = error == ERROR_SHARING_VIOLATION ? MoveFailure::SharingViolation
                             : error == ERROR_ACCESS_DENIED   ? MoveFailure::AccessDenied
                                                              : MoveFailure::Other;
    return {kind, qt_error_string(int(error))};
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return failure_of(errno);
#endif
}

} // namespace kestrune
