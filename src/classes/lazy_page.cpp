/*
 * Builds a page on first need, flag first so nested calls return.
 */
#include "classes/lazy_page.h"

void LazyPage::build_now() {
    if (built_)
        return;
    built_ = true;
    build();
    Q_EMIT pageBuilt();
}

void LazyPage::setVisible(bool visible) {
    if (visible)
        build_now();
    QWidget::setVisible(visible);
}
