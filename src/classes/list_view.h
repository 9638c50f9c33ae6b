#pragma once

#include <QString>

class QTreeView;
class QWidget;

// A flat list of rows in a tab (downloads, sources): one line a row, whole
// rows selected, several at once, named for screen readers and tests, its
// context menu opened by the Menu key or Shift+F10 too.
QTreeView *new_list_view(QWidget *parent, const QString &object_name,
                         const QString &accessible_name);
