#include "platform/engine_guard.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <QString>

#ifdef Q_OS_UNIX
#include <csignal>
#include <spawn.h>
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
// The guard is a shell, which reads the notes on its standard input, one a
// line: "+" and the group when an engine became a group's leader, "-" and
// the group when it ended. Its input ends only when the program has ended,
// however it ended; it then sends SIGTERM to every group still noted and,
// three seconds later, SIGKILL to what is left. It ignores the terminal's
// Ctrl+C and hang-up: it leaves only once the program has gone. The groups
// are numbers the program wrote; anything else is passed over.
constexpr char GUARD_SCRIPT[] = R"(trap '' INT HUP TERM PIPE QUIT
groups=' '
while read -r note; do
  group=${note#?}
  case $group in ''|*[!0-9]*) continue ;; esac
  case $note in
    +*) groups="$groups$group " ;;
    -*) case $groups in
          *" $group "*) groups="${groups%% $group *} ${groups#* $group }" ;;
        esac ;;
  esac
done
[ "$groups" = ' ' ] && exit 0
for group in $groups; do kill -TERM -$group 2>/dev/null; done
waited=0
while [ $waited -lt 30 ]; do
  alive=
  for group in $groups; do kill -0 -$group 2>/dev/null && alive=1; done
  [ -z "$alive" ] && exit 0
  sleep 0.1
  waited=$((waited + 1))
done
for group in $groups; do kill -KILL -$group 2>/dev/null; done
)";

// 0: no guard asked for; 1: its shell being started; 2: started, or failed.
std::atomic<int> guard_state{0};

void send_note(bool started, qint64 group) {
    const int socket = guard_socket.load();
    if (socket < 0)
        return;
    char note[24];
    const int length = std::snprintf(note, sizeof note, "%c%lld\n", started ? '+' : '-',
                                     static_cast<long long>(group));
    // Never block and never raise SIGPIPE: should the guard be gone, the
    // notes in this process still serve an ordinary exit. A note sent before
    // the shell has started waits in the socket for it.
    [[maybe_unused]] const ssize_t sent =
        ::send(socket, note, std::size_t(length), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Starts the shell with the socket's other end as its standard input. Only
// the calling thread waits while the shell's program is loaded.
void spawn_guard(int guard_end) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, guard_end, STDIN_FILENO);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    // Nothing else of the program's: a lock or a database held open by the
    // guard would outlive the program.
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The system's own kill and sleep, whatever the program's PATH holds.
    char path[] = "PATH=/usr/bin:/bin";
    char *environment[] = {path, nullptr};
    char shell[] = "kestrune-engine-guard";
    char command[] = "-c";
    char name[] = "kestrune-engine-guard";
    char *arguments[] = {shell, command, const_cast<char *>(GUARD_SCRIPT), name, nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", &files, &attributes, arguments, environment) != 0)
        pid = 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    ::close(guard_end);
    guard_pid = pid;
    guard_state = 2;
    guard_state.notify_all();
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
    int expected = 0;
    if (!guard_state.compare_exchange_strong(expected, 1))
        return;
    previous_handler = qInstallMessageHandler(watch_for_display_loss);
    std::atexit(terminate_at_exit);
    int ends[2];
    // Close-on-exec: an engine holding the socket open would keep the guard
    // waiting after the program died.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        guard_state = 2;
        return;
    }
    guard_socket = ends[0];
    // The program's start does not wait for the shell: its notes wait in the
    // socket. Should the thread not start, the shell is started here.
    try {
        std::thread([guard_end = ends[1]] { spawn_guard(guard_end); }).detach();
    } catch (const std::system_error &) {
        spawn_guard(ends[1]);
    }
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
#ifdef Q_OS_UNIX
    guard_state.wait(1);
#endif
    return guard_pid.load();
}

} // namespace kestrune::engine_guard
