/*
 * Prepares the process before QApplication exists; a status from show_window ends the program
 * without an event loop.
 */
#include "classes/start_up.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    kestrune::StartUp::prepare_process();
    QApplication app(argc, argv);
    kestrune::StartUp start_up(app);
    if (const std::optional<int> ended = start_up.show_window())
        return *ended;
    return start_up.exit_status(app.exec());
}
