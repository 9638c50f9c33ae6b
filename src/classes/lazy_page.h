#pragma once

#include <QWidget>

// A tab page whose widgets are made the first time it is shown or asked for,
// not with the window: a page out of view at start costs the first paint
// nothing.
class LazyPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Makes the page's widgets, unless they are made already.
    void build_now();
    bool built() const { return built_; }

    // The tab widget shows a page through this, whichever way it is chosen
    // (a click, the keyboard, a step of the program): the widgets are made
    // before they are shown.
    void setVisible(bool visible) override;

Q_SIGNALS:
    // The page's widgets have just been made: they join the Tab order.
    void pageBuilt();

protected:
    // Makes the widgets; called once.
    virtual void build() = 0;

private:
    bool built_ = false;
};
