#include "classes/mainwindow.h"

#include "classes/video_table_model.h"

#include "classes/engine_options.h"
#include "classes/settings.h"
#include "classes/settings_manager.h"

#include <QStatusBar>

namespace {

constexpr int SETTINGS_SAVED_MS = 5000;

} // namespace

void MainWindow::showSettingsDialog() {
    // A fresh dialog each time, so it always shows the store's current record;
    // without a parent it is a window of its own, modal for the whole program.
    SettingsDialog dialog;
    if (library)
        dialog.show_extras(library.get(), engine_release);
    // Quiet word that Save worked: the dialog stays open and shows nothing.
    connect(&dialog, &SettingsDialog::settingsSaved, this,
            [this] { statusBar()->showMessage(tr("Settings saved."), SETTINGS_SAVED_MS); });
    dialog.exec();
    // The rows follow a new download directory at once: what is finished
    // there, and which downloads they stand for.
    const QString directory = kestrune::download_directory(settings_manager->settings());
    if (directory != model->directory())
        model->retarget(directory);
}
