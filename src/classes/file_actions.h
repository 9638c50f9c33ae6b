#pragma once

#include <QString>

// Opens a downloaded file with the desktop's program for it.
void open_downloaded_file(const QString &file);
// Shows the file's folder, with the file selected where the desktop can.
void show_in_folder(const QString &file);
