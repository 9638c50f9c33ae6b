/*
 * Sets up a QTreeView as a flat table with whole-row selection; the model and columns are left to
 * the caller.
 */
#include "classes/list_view.h"

#include "classes/accessibility.h"

#include <QHeaderView>
#include <QTreeView>

QTreeView *new_list_view(QWidget *parent, const QString &object_name,
                         const QString &accessible_name) {
    // The parent deletes the view; with a null parent the caller must.
    auto *view = new QTreeView(parent);
    view->setObjectName(object_name);
    view->setAccessibleName(accessible_name);
    view->setRootIsDecorated(false);
    // Every row is one line: the view need not measure them one by one.
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Makes the view emit customContextMenuRequested, so no menu appears until something connects
    // to it.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->header()->setStretchLastSection(false);
    open_menu_from_keyboard(view);
    return view;
}
