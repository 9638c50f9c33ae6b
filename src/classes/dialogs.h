#pragma once

#include <QDialog>

class QDialogButtonBox;

// The modal message dialog: a title, one line of text and an OK button.
class CustomDialog final : public QDialog {
    Q_OBJECT
public:
    CustomDialog(const QString &title, const QString &message);

    QDialogButtonBox *buttonBox = nullptr;
};
