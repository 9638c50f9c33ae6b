#pragma once

#include <QString>

namespace kestrune {

// The directory of the running executable, found without a QCoreApplication
// (start-up needs it before one exists). Empty when the system will not say.
QString executable_directory();

// The directory that holds the application's data files ("icon.png",
// "cacert.pem"): beside the executable in a build tree or an unpacked Windows
// folder, or <prefix>/share/kestrune for an installed bin/kestrune.
QString application_root();

// Same rule, for a given executable directory.
QString application_root_for(const QString &executable_dir);

// The folder of the files the application keeps for itself (its own copies
// of the tools, what it remembers between runs): "kestrune" in the user's
// data folder.
QString app_data_directory();

// The certificate-authority bundle shipped with the application.
QString ca_bundle_path();

} // namespace kestrune
