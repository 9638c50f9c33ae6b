#pragma once

#include <QString>

#include <memory>
#include <optional>

class MainWindow;
class QApplication;

namespace kestrune {

class QuitSignals;
class SingleInstance;

// What the program does from its first line until its window is on the
// screen: main() runs it, and so does the start-up benchmark, so that what
// is measured is what a user waits for.
class StartUp final {
public:
    // Before the QApplication is made, while the process still has a single
    // thread.
    static void prepare_process();

    explicit StartUp(QApplication &application);
    ~StartUp();
    StartUp(const StartUp &) = delete;
    StartUp &operator=(const StartUp &) = delete;

    // Reads the command line, takes the profile and shows the window. Gives
    // an exit status when the process ends here instead: the address went to
    // the Kestrune already open, or that one did not answer.
    std::optional<int> show_window();

    // The process's exit status once the event loop has returned.
    int exit_status(int event_loop_result) const;

private:
    QApplication &application_;
    // Declared in the order they are made; the window goes first.
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<QuitSignals> quit_signals_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace kestrune
