#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kestrune {

// Installs Kestrune's translation and Qt's own (standard buttons, file
// dialogs) for the first of the user's languages that is English or has a
// Kestrune translation, so that the window never mixes two languages.
// Returns the language loaded ("de", "fr"), or an empty text for English.
// The translators belong to the application object.
QString install_translations(const QStringList &ui_languages);

// A count as the loaded translation's language writes it ("1,234" in
// English, "1.234" in German).
QString count_text(qint64 count);

} // namespace kestrune
