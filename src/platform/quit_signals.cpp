#include "platform/quit_signals.h"

#include <QSocketNotifier>

#include <iterator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kestrune {

#ifdef Q_OS_UNIX
namespace {

constexpr int QUIT_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the notifier. Plain ints: the handler may
// touch nothing else.
int signal_pipe[2] = {-1, -1};
struct sigaction previous[std::size(QUIT_SIGNALS)];

void on_signal(int number) {
    const int saved_errno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe means a quit is pending already; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
    errno = saved_errno;
}

} // namespace
#endif

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent) {
#ifdef Q_OS_UNIX
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(signal_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::read_signal);

    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls in other threads carry on as if nothing came.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(QUIT_SIGNALS); ++i)
        ::sigaction(QUIT_SIGNALS[i], &action, &previous[i]);
#endif
}

QuitSignals::~QuitSignals() {
#ifdef Q_OS_UNIX
    if (signal_pipe[0] < 0)
        return;
    for (std::size_t i = 0; i < std::size(QUIT_SIGNALS); ++i)
        ::sigaction(QUIT_SIGNALS[i], &previous[i], nullptr);
    notifier_.reset();
    ::close(signal_pipe[0]);
    ::close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
#endif
}

int QuitSignals::exit_status(int event_loop_result) const {
    return received_ != 0 ? 128 + received_ : event_loop_result;
}

void QuitSignals::read_signal() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    while (::read(signal_pipe[0], &byte, 1) == 1) {
        if (received_ != 0)
            continue;
        received_ = byte;
        Q_EMIT quitRequested(received_);
    }
#endif
}

} // namespace kestrune
