#pragma once

#include <QString>
#include <QTreeView>

#include <optional>

class QWidget;

// A tree view of a flat model whose rows all keep one height (the video
// table, the tabs' lists). A change of a few cells is repainted where they
// are, by arithmetic from the top row: QTreeView finds a changed row by
// walking its rows from the one it last looked at, and walks all of them to
// reach the first row, so one progress report on the first row of a table of
// a hundred thousand read every row; a change of many rows, as a press of
// Download makes, measured each of them.
class FlatTreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    // Where the changed cells are on the viewport (empty when out of view),
    // or nothing when QTreeView must see the change itself: rows of several
    // heights, a tree, an editor open, a view that fits its contents.
    std::optional<QRect> changed_area(const QModelIndex &topLeft,
                                      const QModelIndex &bottomRight) const;
};

// A flat list of rows in a tab (downloads, sources): one line a row, whole
// rows selected, several at once, named for screen readers and tests, its
// context menu opened by the Menu key or Shift+F10 too.
QTreeView *new_list_view(QWidget *parent, const QString &object_name,
                         const QString &accessible_name);
