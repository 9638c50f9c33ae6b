#pragma once

#include "platform/engine_run_options.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;

// Where yt-dlp finds the user's cookies: none, a cookies file (Netscape
// format, as browser add-ons export it) or a browser's own store. YouTube
// asks a flagged computer to sign in; the cookies of a signed-in browser get
// past it.
class CookiesDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CookiesDialog(const kestrune::CookieSource &source, QWidget *parent = nullptr);

    kestrune::CookieSource source() const;

private:
    QButtonGroup *kinds_ = nullptr;
    QLineEdit *file_ = nullptr;
    QComboBox *browser_ = nullptr;
    QLineEdit *profile_ = nullptr;
};
