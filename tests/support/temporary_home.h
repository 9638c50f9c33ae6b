#pragma once

#include <QFile>
#include <QTemporaryDir>

// Points the home and configuration directories into a temporary directory,
// so that no test reads or writes the user's real settings file.
inline void use_temporary_home(const QTemporaryDir &home) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
}
