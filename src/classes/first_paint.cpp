#include "classes/first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kestrune {

namespace {

class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget *window, std::function<void()> work)
        : QObject(window)
        , work_(std::move(work)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After the paint has reached the screen, not inside it: the
            // window's children paint after the window itself.
            QTimer::singleShot(0, watched, std::move(work_));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> work_;
};

} // namespace

void after_first_paint(QWidget *window, std::function<void()> work) {
    new AfterFirstPaint(window, std::move(work));
}

} // namespace kestrune
