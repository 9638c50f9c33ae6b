/*
 * Draws a cell whose display text is a percentage as a progress bar and leaves other cells to the
 * standard item painting. The text is parsed afresh at each paint, so it alone decides between the
 * two. The standard painting and the size hint both pass through initStyleOption, which adds the
 * icon for two known texts. Those icons sit in mutable members that stay valid for one style at a
 * time.
 */
#include "classes/progress_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<double> ProgressDelegate::percent_of(const QString &text) {
    // The worker writes a plain decimal number, a space and "%"; exponent
    // forms only occur for values no download reports.
    static const QRegularExpression report(u"^(\\d+(?:\\.\\d+)?(?:e[-+]?\\d+)?) %$"_s);
    // The sign and the space matter: "45.3%" and "-5.0 %" do not match and are painted as ordinary
    // text.
    const QRegularExpressionMatch match = report.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // An exponent can match the pattern and still not fit a double, as in "1e999 %".
    if (!ok)
        return std::nullopt;
    return std::clamp(value, 0.0, 100.0);
}

QString ProgressDelegate::bar_text(const QString &text, double percent, const QFontMetrics &metrics,
                                   int width) {
    // Room for the style's frame and margins around the text.
    const int room = width - 2 * metrics.averageCharWidth();
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    // A narrow bar gives up the decimal before anything else.
    const QString whole = u"%1 %"_s.arg(int(percent));
    // The cast drops the fraction, so 99.9 reads "99 %" and never an early "100 %".
    if (metrics.horizontalAdvance(whole) <= room)
        return whole;
    // The room is negative for a bar narrower than two average characters, hence the floor of
    // zero.
    return metrics.elidedText(whole, Qt::ElideRight, std::max(room, 0));
}

void ProgressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const std::optional<double> percent = percent_of(text);
    if (!percent) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionProgressBar bar;
    bar.initFrom(option.widget);
    // initFrom fills in the widget's own rectangle and state, so the cell's must be set after it.
    bar.rect = option.rect.adjusted(1, 1, -1, -1);
    bar.state = option.state | QStyle::State_Horizontal;
    bar.minimum = 0;
    bar.maximum = 1000;
    // Counted in tenths of a percent to match the maximum of 1000: 45.37 gives 453.
    bar.progress = int(*percent * 10.0);
    bar.text = bar_text(text, *percent, option.fontMetrics, bar.rect.width());
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
}

QSize ProgressDelegate::sizeHint(const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    // A cell that already has an icon keeps its size; the others get the same side as
    // initStyleOption uses, so heights agree.
    if (!(item.features & QStyleOptionViewItem::HasDecoration)) {
        // Measured as if it had the icon; the painting is unchanged.
        const int side = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, item.widget);
        item.features |= QStyleOptionViewItem::HasDecoration;
        item.decorationSize = QSize(side, side);
    }
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), item.widget);
}

void ProgressDelegate::initStyleOption(QStyleOptionViewItem *option,
                                       const QModelIndex &index) const {
    // The base class fills the option from the model first; run later, it could overwrite the icon
    // set below.
    QStyledItemDelegate::initStyleOption(option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyle::StandardPixmap icon;
    // The comparison is with translated text, so context and source string must match those behind
    // the cell's text, or no icon appears.
    if (text == QCoreApplication::translate("VideoTableModel", "Complete"))
        icon = QStyle::SP_DialogApplyButton;
    else if (text == QCoreApplication::translate("VideoTableModel", "Failed"))
        icon = QStyle::SP_MessageBoxWarning;
    else
        return;
    const QStyle *style = option->widget ? option->widget->style() : QApplication::style();
    option->icon = icon_of(icon, style, option->widget);
    option->features |= QStyleOptionViewItem::HasDecoration;
    const int side = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, option->widget);
    option->decorationSize = QSize(side, side);
}

const QIcon &ProgressDelegate::icon_of(QStyle::StandardPixmap which, const QStyle *style,
                                       const QWidget *widget) const {
    // The QPointer turns null when its style is destroyed, so a new style at the same address
    // still reloads both icons.
    if (icon_style_ != style) {
        icon_style_ = style;
        complete_icon_ = style->standardIcon(QStyle::SP_DialogApplyButton, nullptr, widget);
        failed_icon_ = style->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, widget);
    }
    return which == QStyle::SP_DialogApplyButton ? complete_icon_ : failed_icon_;
}
