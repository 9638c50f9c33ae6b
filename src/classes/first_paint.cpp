/*
 * Delays work until a window has painted, by an event filter that serves once, and uses that delay
 * to hold the global thread pool at one thread during the first paint.
 */
#include "classes/first_paint.h"

#include <QEvent>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <chrono>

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
            // Removed first, so a further paint before the deferred deletion cannot queue the
            // moved-out work again.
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
    // The window is its parent, so an unpainted window frees it.
    new AfterFirstPaint(window, std::move(work));
}

void fill_on_one_thread_until_painted(QWidget *window) {
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const auto restore = [threads] { QThreadPool::globalInstance()->setMaxThreadCount(threads); };
    after_first_paint(window, restore);
    // Whichever comes second sets the same count again.
    QTimer::singleShot(std::chrono::seconds(1), window, restore);
}

} // namespace kestrune
