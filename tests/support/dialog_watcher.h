#pragma once

#include "classes/dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

// Watches for the message dialog, notes its title and text, and closes it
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
            if (behind_)
                behind_();
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        timer_.start(20);
    }

    QStringList titles;
    QStringList texts;

private:
    std::function<void()> behind_;
    QTimer timer_;
};
