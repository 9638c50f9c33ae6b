/*
 * Wraps long tool tips, opens an item view's context menu from the keyboard and has screen readers
 * speak a changed text. The first two are event filters: returning true ends the event there,
 * false lets Qt handle it as usual. The keyboard path ends in the view's own
 * customContextMenuRequested signal, so a slot connected for right clicks serves keys too.
 */
#include "classes/accessibility.h"

#include "classes/readable_text.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace {

// Opens the context menu of the view it watches from the keyboard.
class KeyboardMenu final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt flags numeric pad keys with KeypadModifier; without the mask the exact comparisons
        // below would refuse them.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool menu_key = key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier;
        const bool shift_f10 = key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
        if (!menu_key && !shift_f10)
            return false;
        auto *view = static_cast<QAbstractItemView *>(watched);
        QModelIndex current = view->currentIndex();
        if (!current.isValid() && view->model() && view->model()->rowCount() > 0) {
            current = view->model()->index(0, 0);
            view->setCurrentIndex(current);
        }
        QPoint at;
        // Scrolling moves the row, so its rectangle is read only afterwards. With no row at all
        // the signal carries the point (0, 0).
        if (current.isValid()) {
            view->scrollTo(current);
            const QRect cell = view->visualRect(current);
            // Just inside the row's start, where a pointer would open it.
            at = QPoint(cell.left() + cell.height() / 2, cell.center().y());
        }
        Q_EMIT view->customContextMenuRequested(at);
        return true;
    }
};

} // namespace

bool ToolTipWrapper::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    const auto *help = static_cast<QHelpEvent *>(event);
    QString text;
    // A cell's tool tip event arrives at the view's viewport, so the view is found as the parent.
    if (auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
        view && view->viewport() == widget) {
        const QModelIndex index = view->indexAt(help->pos());
        if (!index.isValid())
            return false;
        text = index.data(Qt::ToolTipRole).toString();
    } else {
        text = widget->toolTip();
    }
    const QString wrapped = kestrune::wrapped_tool_tip(text);
    if (wrapped == text)
        return false; // short, rich or none: Qt shows it as it is
    QToolTip::showText(help->globalPos(), wrapped, widget);
    return true;
}

void open_menu_from_keyboard(QAbstractItemView *view) {
    // The view is the filter's parent and deletes it.
    view->installEventFilter(new KeyboardMenu(view));
}

void announce(QWidget *widget, const QString &text) {
    // Announcing the same text twice skips the name change but still raises the alert below.
    if (widget->accessibleName() != text)
        widget->setAccessibleName(text);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
