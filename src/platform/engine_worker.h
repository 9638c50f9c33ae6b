#pragma once

#include <QThread>

#include <stop_token>

namespace kestrune {

// A worker thread whose owner can end the engine runs inside it: interrupt()
// asks the thread to stop (QThread::isInterruptionRequested) and ends the
// yt-dlp run going on in it at once, however deep in the work its runner
// sits. A run the work starts afterwards ends before it starts.
class EngineWorker : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    // Thread-safe.
    void interrupt();

protected:
    // The thread's work, in place of QThread::run().
    virtual void work() = 0;

private:
    void run() final;

    std::stop_source stop_source_;
};

} // namespace kestrune
