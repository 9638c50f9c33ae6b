#include "classes/dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CustomDialog::CustomDialog(const QString &title, const QString &message)
    : QDialog(nullptr) {
    setWindowTitle(title);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout;
    layout->addWidget(new QLabel(message));
    layout->addWidget(buttonBox);
    setLayout(layout);
}
