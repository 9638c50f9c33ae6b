#include "classes/start_up.h"

#include "classes/first_paint.h"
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
#include <QTimer>

using namespace Qt::StringLiterals;

// The icon resource lives in a static library, so it is registered by hand;
// the macro declares a function, which must not land in a namespace.
static void register_resources() {
    Q_INIT_RESOURCE(resources);
}

namespace kestrune {

void StartUp::prepare_process() {
    // Before any engine can start; the guard's shell is started meanwhile.
    engine_guard::start();
    // Before anything can ask for the icon.
    register_resources();
    // Network code reads the bundle path from the environment; the bundle we
    // ship wins over whatever the machine had set.
    qputenv("SSL_CERT_FILE", QFile::encodeName(ca_bundle_path()));
}

StartUp::StartUp(QApplication &application)
    : application_(application) {}

StartUp::~StartUp() = default;

std::optional<int> StartUp::show_window() {
    // LANGUAGE and LC_ALL choose the language on Linux, the display
    // language on Windows.
    install_translations(QLocale::system().uiLanguages());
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
    command_line.process(application_);
    const QString address = command_line.positionalArguments().value(0);

    // A second start on the same profile hands its address to the window
    // that is open and ends: two processes would write one library and
    // fetch the same videos twice.
    instance_ = std::make_unique<SingleInstance>(app_data_directory());
    switch (instance_->claim(address, std::chrono::seconds(10), SingleInstance::Listening::Later)) {
    case SingleInstance::Role::First:
        break;
    case SingleInstance::Role::Handed:
        return 0;
    case SingleInstance::Role::Failed:
        QMessageBox::critical(nullptr, u"Kestrune"_s, instance_->problem());
        return 1;
    }
    // What an update left in the tools folder: copies moved aside while they
    // ran, and the temporary files of one cut short.
    remove_replaced_tools();
    // Ctrl+C in the terminal, a closed terminal, a logout or a plain kill
    // quit as File, Exit does; the window then stops every engine on its way.
    quit_signals_ = std::make_unique<QuitSignals>();
    window_ = std::make_unique<MainWindow>();
    MainWindow *window = window_.get();
    QObject::connect(quit_signals_.get(), &QuitSignals::quitRequested, window, &MainWindow::exit);
    // Every way out passes aboutToQuit, a log-off or shutdown on Windows only
    // that: the downloads are stopped there, before Windows ends the process.
    stop_work_before_quit(application_, *window);
    window->reinit_model();
    fill_on_one_thread_until_painted(window);
    window->show();
    window->check_tools_once_painted();
    QObject::connect(instance_.get(), &SingleInstance::addressReceived, window,
                     &MainWindow::open_address);
    // Later starts are heard once the window is on the screen, or after a
    // second should it not paint (shown on a workspace out of view).
    SingleInstance *instance = instance_.get();
    after_first_paint(window, [instance] { instance->listen(); });
    QTimer::singleShot(std::chrono::seconds(1), instance, [instance] { instance->listen(); });
    if (!address.isEmpty())
        window->open_address(address);
    return std::nullopt;
}

int StartUp::exit_status(int event_loop_result) const {
    return quit_signals_ ? quit_signals_->exit_status(event_loop_result) : event_loop_result;
}

} // namespace kestrune
