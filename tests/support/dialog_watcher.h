#pragma once

#include "classes/dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

// Watches for the message dialog, notes its title, text and details, and closes it
// with OK; `behind` runs first while the dialog is still open.
class DialogWatcher {
public:
    explicit DialogWatcher(std::function<void()> behind = {})
        : behind_(std::move(behind)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<CustomDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("seen").toBool())
                return;
            dialog->setProperty("seen", true);
            titles.append(dialog->windowTitle());
            texts.append(dialog->findChild<QLabel *>()->text());
            details.append(dialog->detailsText ? dialog->detailsText->toPlainText() : QString());
            if (behind_)
                behind_();
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        timer_.start(20);
    }

    QStringList titles;
    QStringList texts;
    // What was under "Details", empty for a dialog without them.
    QStringList details;

private:
    std::function<void()> behind_;
    QTimer timer_;
};
