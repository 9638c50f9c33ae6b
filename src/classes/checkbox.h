#pragma once

#include <QStyledItemDelegate>

// Draws the tick of the "Download?" column as a centred check box and toggles
// it on a left click released inside the box or on Space/Select. It keeps no
// state: the tick lives in the item, as a boolean display value and a check
// state that are always written together.
class CheckBoxDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CheckBoxDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Never opens an editor, whatever the view's edit triggers.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // Toggles the tick; the editor is not used.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The indicator rectangle, centred in option.rect.
    QRect getCheckBoxRect(const QStyleOptionViewItem &option) const;
    // An indicator of the given size centred in a cell; each coordinate is
    // computed exactly and truncated toward zero once, so a cell at 0 of width
    // 76 puts a 13-pixel box at 31, not 32.
    static QRect centred_rect(const QRect &cell, const QSize &indicator);

Q_SIGNALS:
    void checkBoxStateChanged();
    // The same toggle, with the cell and the keyboard modifiers held, for a
    // Shift-click to tick a range.
    void checkBoxToggled(const QModelIndex &index, Qt::KeyboardModifiers modifiers);
};
