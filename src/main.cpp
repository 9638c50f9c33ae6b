#include "classes/mainwindow.h"
#include "classes/session_end.h"
#include "platform/app_paths.h"
#include "platform/engine_guard.h"
#include "platform/managed_tools.h"
#include "platform/quit_signals.h"

#include <QApplication>
#include <QFile>

int main(int argc, char *argv[]) {
    // Forked while the process still has a single thread.
    kestrune::engine_guard::start();

    // The icon resource lives in a static library, so it is registered by hand,
    // before anything can ask for it.
    Q_INIT_RESOURCE(resources);

    // Network code reads the bundle path from the environment; the bundle we
    // ship wins over whatever the machine had set.
    qputenv("SSL_CERT_FILE", QFile::encodeName(kestrune::ca_bundle_path()));

    QApplication app(argc, argv);
    // What an update left in the tools folder: copies moved aside while they
    // ran, and the temporary files of one cut short.
    kestrune::remove_replaced_tools();
    // Ctrl+C in the terminal, a closed terminal, a logout or a plain kill
    // quit as File, Exit does; the window then stops every engine on its way.
    kestrune::QuitSignals quit_signals;
    MainWindow window;
    QObject::connect(&quit_signals, &kestrune::QuitSignals::quitRequested, &window,
                     &MainWindow::exit);
    // Every way out passes aboutToQuit, a log-off or shutdown on Windows only
    // that: the downloads are stopped there, before Windows ends the process.
    kestrune::stop_work_before_quit(app, window);
    window.reinit_model();
    window.show();
    window.check_tools_once_painted();
    const int result = app.exec();
    return quit_signals.exit_status(result);
}
