#include "classes/notice_bar.h"

#include "classes/accessibility.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A notice is an alert to screen readers, named by its sentence, so that it
// is read out when it appears even though the focus stays where it was.
QAccessibleInterface *notice_as_alert(const QString &class_name, QObject *object) {
    if (class_name == u"NoticeBar"_s && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

NoticeBar::NoticeBar(const QString &object_name, QWidget *parent)
    : QFrame(parent) {
    static const bool alerts = [] {
        QAccessible::installFactory(notice_as_alert);
        return true;
    }();
    Q_UNUSED(alerts);
    setObjectName(object_name);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(object_name + u"Label"_s);
    label_->setWordWrap(true);
    layout->addWidget(label_, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(object_name + u"Close"_s);
    close->setText(u"✕"_s);
    close->setToolTip(tr("Hide this notice"));
    // Read as what it does, not as the sign it shows.
    close->setAccessibleName(tr("Hide this notice"));
    close_ = close;
    close->setAutoRaise(true);
    layout->addWidget(close);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    hide();
}

void NoticeBar::show_notice(const QString &text, const QList<Choice> &choices) {
    // A choice may show the next notice from its own click: its button goes
    // once that click is over.
    for (QPushButton *button : std::as_const(buttons_)) {
        button->hide();
        button->deleteLater();
    }
    buttons_.clear();
    label_->setText(text);
    auto *row = static_cast<QHBoxLayout *>(layout());
    for (const Choice &choice : choices) {
        auto *button = new QPushButton(choice.text, this);
        button->setObjectName(choice.object_name);
        // Before the close button, in the order given.
        row->insertWidget(row->count() - 1, button);
        connect(button, &QPushButton::clicked, this, [this, choice] {
            if (choice.hides)
                hide();
            if (choice.chosen)
                choice.chosen();
        });
        buttons_.append(button);
    }
    // New buttons come after what precedes the bar in the Tab order, before
    // its close button, in the order given.
    QWidget *previous = close_->previousInFocusChain();
    for (QPushButton *button : std::as_const(buttons_)) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    QWidget::setTabOrder(previous, close_);
    show();
    announce(this, text);
}

void NoticeBar::set_text(const QString &text) {
    if (label_->text() != text)
        label_->setText(text);
}

QWidget *NoticeBar::close_button() const {
    return close_;
}

QString NoticeBar::text() const {
    return label_->text();
}
