#include "classes/session_end.h"

#include "classes/mainwindow.h"

#include <QCoreApplication>

namespace kestrune {

void stop_work_before_quit(QCoreApplication &application, MainWindow &window) {
    // Direct: the stop has to be over before the signal returns, and the
    // window lives in the application's thread.
    QObject::connect(
        &application, &QCoreApplication::aboutToQuit, &window,
        [&window] {
            window.stop_downloads();
            window.stop_list_workers();
        },
        Qt::DirectConnection);
}

} // namespace kestrune
