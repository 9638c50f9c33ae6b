#pragma once

#include <QObject>

class QAbstractItemView;
class QWidget;

// Shows every tool tip of the application wrapped into lines a reader takes
// in at a glance: widgets' own tool tips and the cells' of item views (a
// whole title, a failure's reason). Install one on the application.
class ToolTipWrapper final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The Menu key and Shift+F10 open the view's context menu at its current
// row (the first row when none is current), as a right click there would.
void open_menu_from_keyboard(QAbstractItemView *view);

// Tells screen readers that the widget's text changed and should be read
// out now: the widget's accessible name becomes the text.
void announce(QWidget *widget, const QString &text);
