#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// One sentence above the list with a few buttons and a close button: what the
// program has to tell the user that needs no answer now (unfinished
// downloads, a library that cannot be saved, a paused queue). Never modal, so
// that nothing waits for it.
class NoticeBar final : public QFrame {
    Q_OBJECT
public:
    explicit NoticeBar(const QString &object_name, QWidget *parent = nullptr);

    struct Choice {
        QString text;
        QString object_name;
        std::function<void()> chosen;
        // Whether choosing it hides the bar.
        bool hides = true;
    };
    // Shows the text with these buttons, in place of what it showed before.
    void show_notice(const QString &text, const QList<Choice> &choices);
    QString text() const;
    // Changes the text only, keeping the buttons (a countdown).
    void set_text(const QString &text);
    // The close button, last of the bar in the Tab order; the bar's other
    // buttons go before it as they come.
    QWidget *close_button() const;

private:
    QLabel *label_ = nullptr;
    QToolButton *close_ = nullptr;
    QList<QPushButton *> buttons_;
};
