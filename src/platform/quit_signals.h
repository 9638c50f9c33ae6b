#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace kestrune {

// Turns SIGTERM, SIGINT and SIGHUP into a queued signal on the thread that
// made the object, so that a terminal's Ctrl+C, a closed terminal or a
// logout quit the program the same way as File, Exit: through the event
// loop, with every engine stopped. The handler itself only writes the signal
// number into a pipe, which is all a signal handler may safely do.
//
// One instance at a time; while it exists it owns the three signals.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // The number of the first signal received, 0 while none came.
    int received_signal() const { return received_; }

    // The process's exit status: the conventional 128 + the signal number
    // once a signal asked the program to quit, else the event loop's result.
    int exit_status(int event_loop_result) const;

Q_SIGNALS:
    // Emitted for the first signal only: stopping is under way after it.
    void quitRequested(int signal_number);

private:
    void read_signal();

    int received_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace kestrune
