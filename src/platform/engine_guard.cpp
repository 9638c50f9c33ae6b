#include "platform/engine_guard.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <QString>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace kestrune::engine_guard {

namespace {

// Far more than ever run at once: three downloads and a listing.
constexpr std::size_t MAX_GROUPS = 64;
std::array<std::atomic<qint64>, MAX_GROUPS> groups{};
std::atomic<int> guard_socket{-1};
std::atomic<qint64> guard_pid{0};

#ifdef Q_OS_UNIX
// What travels to the guard process: one message per note.
struct Note {
    char started; // 1 started, 0 ended
    qint64 group;
};

void send_note(bool started, qint64 group) {
    const int socket = guard_socket.load();
    if (socket < 0)
        return;
    const Note note{started ? char(1) : char(0), group};
    // Never block and never raise SIGPIPE: should the guard be gone, the
    // notes in this process still serve an ordinary exit.
    [[maybe_unused]] const ssize_t sent =
        ::send(socket, &note, sizeof note, MSG_DONTWAIT | MSG_NOSIGNAL);
}

bool group_alive(qint64 group) {
    return ::kill(-pid_t(group), 0) == 0 || errno == EPERM;
}

// The guard process: notes groups until the socket closes, which happens
// only when the program has ended, then ends what is left.
[[noreturn]] void guard_main(int socket) {
    // The terminal's Ctrl+C and hang-up reach the guard too; it leaves only
    // once the program has gone, whatever ended it.
    for (const int number : {SIGINT, SIGHUP, SIGTERM, SIGPIPE, SIGQUIT})
        std::signal(number, SIG_IGN);
    std::array<qint64, MAX_GROUPS> noted{};
    for (;;) {
        Note note{};
        const ssize_t got = ::recv(socket, &note, sizeof note, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != ssize_t(sizeof note))
            break;
        for (qint64 &slot : noted) {
            if (note.started && slot == 0) {
                slot = note.group;
                break;
            }
            if (!note.started && slot == note.group) {
                slot = 0;
                break;
            }
        }
    }
    for (const qint64 group : noted) {
        if (group > 0)
            ::kill(-pid_t(group), SIGTERM);
    }
    // yt-dlp and FFmpeg end within moments of SIGTERM; whatever is still
    // there after three seconds is ended for good.
    for (int waited = 0; waited < 30; ++waited) {
        bool any = false;
        for (const qint64 group : noted)
            any = any || (group > 0 && group_alive(group));
        if (!any)
            break;
        ::usleep(100'000);
    }
    for (const qint64 group : noted) {
        if (group > 0 && group_alive(group))
            ::kill(-pid_t(group), SIGKILL);
    }
    ::_exit(0);
}

void terminate_at_exit() {
    terminate_all();
}

QtMessageHandler previous_handler = nullptr;

// Qt's X11 plugin says this when the display has gone, and then calls exit()
// from the GUI thread while downloads run: static objects would be torn down
// under the workers' feet. The engines are stopped here instead, and the
// process ends at once with the status Qt would give.
void watch_for_display_loss(QtMsgType type, const QMessageLogContext &context,
                            const QString &text) {
    if (previous_handler)
        previous_handler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    if (type == QtWarningMsg && text.startsWith(u"The X11 connection broke")) {
        terminate_all();
        std::fflush(stderr);
        std::_Exit(1);
    }
}
#endif

} // namespace

void start() {
#ifdef Q_OS_UNIX
    if (guard_socket.load() >= 0)
        return;
    previous_handler = qInstallMessageHandler(watch_for_display_loss);
    std::atexit(terminate_at_exit);
    int ends[2];
    // Close-on-exec: an engine holding the socket open would keep the guard
    // waiting after the program died.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    if (pid == 0) {
        ::close(ends[0]);
        guard_main(ends[1]);
    }
    ::close(ends[1]);
    guard_socket = ends[0];
    guard_pid = pid;
#endif
}

void engine_started(qint64 group) {
    if (group <= 0)
        return;
    for (std::atomic<qint64> &slot : groups) {
        qint64 empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            break;
    }
#ifdef Q_OS_UNIX
    send_note(true, group);
#endif
}

void engine_ended(qint64 group) {
    if (group <= 0)
        return;
#ifdef Q_OS_UNIX
    send_note(false, group);
#endif
    for (std::atomic<qint64> &slot : groups) {
        qint64 expected = group;
        if (slot.compare_exchange_strong(expected, 0))
            break;
    }
}

void terminate_all() {
#ifdef Q_OS_UNIX
    for (const std::atomic<qint64> &slot : groups) {
        const qint64 group = slot.load();
        if (group > 0)
            ::kill(-pid_t(group), SIGTERM);
    }
#endif
}

qint64 guard_process() {
    return guard_pid.load();
}

} // namespace kestrune::engine_guard
