#include "classes/mainwindow.h"

#include "classes/settings.h"

void MainWindow::showSettingsDialog() {
    // A fresh dialog each time, so it always shows the store's current record;
    // without a parent it is a window of its own, modal for the whole program.
    SettingsDialog dialog;
    dialog.exec();
}
