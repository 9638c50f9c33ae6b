/*
 * Repaints changed cells of a flat tree view by computing their rectangle from one visible row
 * instead of having QTreeView search for them. Each model change first goes through the geometry
 * check, which gives no answer (QTreeView then handles the change), an empty rectangle (nothing to
 * repaint) or the area to update. In the last two cases the base class is bypassed, so the
 * accessibility event it would have sent is sent here. The factory at the end turns on the uniform
 * row heights without which the shortcut is never taken.
 */
#include "classes/list_view.h"

#include "classes/accessibility.h"

#include <QAccessible>
#include <QHeaderView>

#include <algorithm>

void FlatTreeView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                               const QList<int> &roles) {
    const std::optional<QRect> area = changed_area(topLeft, bottomRight);
    if (!area) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    if (!area->isEmpty())
        viewport()->update(*area);
#if QT_CONFIG(accessibility)
    // As QAbstractItemView tells of a change.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this,
                                               QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
#endif
}

std::optional<QRect> FlatTreeView::changed_area(const QModelIndex &topLeft,
                                                const QModelIndex &bottomRight) const {
    // The arithmetic holds only for top-level rows of one height. A single cell with a persistent
    // editor is left to QTreeView too, since the editor's contents must be refreshed, not just the
    // viewport.
    if (!uniformRowHeights() || !model() || !topLeft.isValid() || !bottomRight.isValid() ||
        topLeft.model() != model() || topLeft.parent().isValid() || rootIndex().isValid() ||
        topLeft.row() > bottomRight.row() || topLeft.column() > bottomRight.column() ||
        state() == EditingState || sizeAdjustPolicy() != AdjustIgnored ||
        (topLeft == bottomRight && isPersistentEditorOpen(topLeft)))
        return std::nullopt;
    if (!isVisible())
        return QRect();
    // The top row shown places every other, all being of its height. Never
    // the first row, though, which QTreeView finds only by walking every
    // row from the one it last looked at: the second row stands in for it.
    const QModelIndex top = indexAt(QPoint(0, 0));
    if (!top.isValid() || model()->rowCount() < 2)
        return std::nullopt;
    const int anchor_row = std::max(top.row(), 1);
    const QRect anchor = visualRect(model()->index(anchor_row, top.column()));
    if (!anchor.isValid())
        return std::nullopt;
    const QRect shown = viewport()->rect();
    const auto y_of = [&](int row) {
        // With row 5 as anchor at y = -6 and rows 20 high, row 7 starts at -6 + 2 * 20 = 34. The
        // product is 64-bit because a far row times its height can exceed an int; clamping to one
        // pixel outside the viewport then makes the narrowing safe.
        const qint64 y = anchor.top() + qint64(row - anchor_row) * anchor.height();
        return int(std::clamp<qint64>(y, shown.top() - 1, shown.bottom() + 1));
    };
    const int top_y = y_of(topLeft.row());
    const int bottom_y = y_of(bottomRight.row() + 1);
    // Starts inverted, so that if every changed column is hidden, left stays past right and the
    // result is empty.
    int left = shown.right() + 1;
    int right = shown.left();
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
        if (isColumnHidden(column))
            continue;
        const int x = columnViewportPosition(column);
        left = std::min(left, x);
        right = std::max(right, x + columnWidth(column));
    }
    if (left >= right || top_y >= bottom_y)
        return QRect();
    // QRect's corners are inclusive, hence the - 1 on both ends.
    return QRect(QPoint(left, top_y), QPoint(right - 1, bottom_y - 1)) & shown;
}

// The caller still has to set a model and connect customContextMenuRequested; the parent, when
// given, owns the view.
QTreeView *new_list_view(QWidget *parent, const QString &object_name,
                         const QString &accessible_name) {
    auto *view = new FlatTreeView(parent);
    view->setObjectName(object_name);
    view->setAccessibleName(accessible_name);
    view->setRootIsDecorated(false);
    // Every row is one line: the view need not measure them one by one.
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->header()->setStretchLastSection(false);
    open_menu_from_keyboard(view);
    return view;
}
