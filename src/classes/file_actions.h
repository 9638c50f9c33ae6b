#pragma once

#include <QString>

// Opens a downloaded file with the desktop's program for it. Returns why it
// could not, or nothing.
QString open_downloaded_file(const QString &file);
// Shows the file's folder, with the file selected where the desktop can.
QString show_in_folder(const QString &file);
