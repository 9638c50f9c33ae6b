#include "classes/mainwindow.h"
#include "classes/session_end.h"
#include "classes/translations.h"
#include "platform/app_paths.h"
#include "platform/engine_guard.h"
#include "platform/managed_tools.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLocale>
#include <QMessageBox>

using namespace Qt::StringLiterals;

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
    // LANGUAGE and LC_ALL choose the language on Linux, the display
    // language on Windows.
    kestrune::install_translations(QLocale::system().uiLanguages());
    QCommandLineParser command_line;
    command_line.setApplicationDescription(
        QCoreApplication::translate("main", "Downloads YouTube videos, or only their audio."));
    command_line.addHelpOption();
    // Arguments are read by position, so their name is only shown.
    command_line.addPositionalArgument(
        QCoreApplication::translate("main", "address"),
        QCoreApplication::translate("main", "A channel, playlist or video address, or a video's "
                                            "11-character id, to list at once."),
        QCoreApplication::translate("main", "[address]"));
    command_line.process(app);
    const QString address = command_line.positionalArguments().value(0);

    // A second start on the same profile hands its address to the window
    // that is open and ends: two processes would write one library and
    // fetch the same videos twice.
    kestrune::SingleInstance instance(kestrune::app_data_directory());
    switch (instance.claim(address)) {
    case kestrune::SingleInstance::Role::First:
        break;
    case kestrune::SingleInstance::Role::Handed:
        return 0;
    case kestrune::SingleInstance::Role::Failed:
        QMessageBox::critical(nullptr, u"Kestrune"_s, instance.problem());
        return 1;
    }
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
    QObject::connect(&instance, &kestrune::SingleInstance::addressReceived, &window,
                     &MainWindow::open_address);
    if (!address.isEmpty())
        window.open_address(address);
    const int result = app.exec();
    return quit_signals.exit_status(result);
}
