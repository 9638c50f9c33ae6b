#include "classes/checkbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>

CheckBoxDelegate::CheckBoxDelegate(QObject *parent)
    : QStyledItemDelegate(parent) {}

void CheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    const bool checked = index.data(Qt::DisplayRole).toBool();
    // Only the rectangle and the state are set: the box looks the same
    // whatever the row's selection, focus or palette.
    QStyleOptionButton button;
    if (index.flags() & Qt::ItemIsEditable)
        button.state |= QStyle::State_Enabled;
    else
        button.state |= QStyle::State_ReadOnly;
    button.state |= checked ? QStyle::State_On : QStyle::State_Off;
    button.rect = getCheckBoxRect(option);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &button, painter, nullptr);
}

QWidget *CheckBoxDelegate::createEditor(QWidget *, const QStyleOptionViewItem &,
                                        const QModelIndex &) const {
    return nullptr;
}

void CheckBoxDelegate::setModelData(QWidget *, QAbstractItemModel *model,
                                    const QModelIndex &index) const {
    const bool tick = !index.data(Qt::DisplayRole).toBool();
    model->setData(index, tick, Qt::EditRole);
    model->setData(index, static_cast<int>(tick ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
}

bool CheckBoxDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index) {
    // Completed rows are not editable: they refuse every toggle.
    if (!(index.flags() & Qt::ItemIsEditable))
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton ||
            !getCheckBoxRect(option).contains(mouse->position().toPoint()))
            return false;
        // A double click inside the box is swallowed so that it neither
        // toggles a third time nor opens an editor; the releases around it
        // toggle as usual.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }

    const Qt::KeyboardModifiers modifiers = static_cast<QInputEvent *>(event)->modifiers();
    setModelData(nullptr, model, index);
    Q_EMIT checkBoxStateChanged();
    Q_EMIT checkBoxToggled(index, modifiers);
    return true;
}

QRect CheckBoxDelegate::getCheckBoxRect(const QStyleOptionViewItem &option) const {
    const QStyleOptionButton button;
    const QSize indicator = QApplication::style()
                                ->subElementRect(QStyle::SE_CheckBoxIndicator, &button, nullptr)
                                .size();
    return centred_rect(option.rect, indicator);
}

QRect CheckBoxDelegate::centred_rect(const QRect &cell, const QSize &indicator) {
    // X + W/2 - IW/2 with the halves kept, truncated once: (2X + W - IW) / 2,
    // as C++ integer division truncates toward zero.
    const int left = (2 * cell.x() + cell.width() - indicator.width()) / 2;
    const int top = (2 * cell.y() + cell.height() - indicator.height()) / 2;
    return {QPoint(left, top), indicator};
}
