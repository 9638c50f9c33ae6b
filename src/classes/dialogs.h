#pragma once

#include <QDialog>

class QDialogButtonBox;
class QPlainTextEdit;
class QPushButton;

// The modal message dialog: a title, one line of text and an OK button.
// When there are technical details (what yt-dlp said), a "Show Details..."
// button beside OK unfolds them below the text, as QMessageBox does.
class CustomDialog final : public QDialog {
    Q_OBJECT
public:
    CustomDialog(const QString &title, const QString &message, const QString &details = {});

    QDialogButtonBox *buttonBox = nullptr;
    // Both absent when there are no details.
    QPushButton *detailsButton = nullptr;
    QPlainTextEdit *detailsText = nullptr;
};
