// The Tools dialog, and the tool lines of the About dialog that come from
// the same look-up.

#include "classes/mainwindow.h"
#include "classes/tools_dialog.h"
#include "ui_about.h"

using namespace Qt::StringLiterals;

ToolsDialog *MainWindow::tools_dialog_instance() {
    if (!tools_dialog) {
        tools_dialog = std::make_unique<ToolsDialog>();
        connect(tools_dialog.get(), &ToolsDialog::toolsProbed, this,
                [this](const ToolLines &lines) {
                    // The About dialog is made the first time it is shown.
                    if (about_ui)
                        about_ui->aboutToolsLabel->setText(about_tools_text(lines));
                });
        // The notice above the list goes once the tools are in order.
        connect(tools_dialog.get(), &ToolsDialog::toolInstalled, this,
                &MainWindow::start_tool_check);
    }
    return tools_dialog.get();
}

void MainWindow::showToolsDialog() {
    ToolsDialog *dialog = tools_dialog_instance();
    dialog->refresh();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainWindow::show_about_tools() {
    const bool known = tools_dialog && !tools_dialog->lines().yt_dlp.name.isEmpty();
    if (!known)
        about_ui->aboutToolsLabel->setText(tr("Looking for yt-dlp, the JavaScript runtime and "
                                              "FFmpeg…"));
    tools_dialog_instance()->refresh();
}
