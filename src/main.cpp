#include "classes/mainwindow.h"
#include "platform/app_paths.h"
#include "platform/managed_tools.h"

#include <QApplication>
#include <QFile>

int main(int argc, char *argv[]) {
    // The icon resource lives in a static library, so it is registered by hand,
    // before anything can ask for it.
    Q_INIT_RESOURCE(resources);

    // Network code reads the bundle path from the environment; the bundle we
    // ship wins over whatever the machine had set.
    qputenv("SSL_CERT_FILE", QFile::encodeName(kestrune::ca_bundle_path()));

    QApplication app(argc, argv);
    // Copies that an update on Windows had to move aside while they ran.
    kestrune::remove_replaced_tools();
    MainWindow window;
    window.reinit_model();
    window.show();
    return app.exec();
}
