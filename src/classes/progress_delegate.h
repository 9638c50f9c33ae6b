#pragma once

#include <QFontMetrics>
#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>

#include <optional>

// Paints the "Progress" column: a percentage report ("45.3 %") as a progress
// bar carrying that same text, anything else ("Complete", "Failed") as text
// with a small standard icon. The model keeps its texts; only painting changes.
class ProgressDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The share done, from 0 to 100, when the text is a percentage report.
    static std::optional<double> percent_of(const QString &text);
    // What a bar of the given width shows of a percentage report: the
    // report, the whole percent when that does not fit, shortened with "…"
    // when even that does not; never text running past the bar.
    static QString bar_text(const QString &text, double percent, const QFontMetrics &metrics,
                            int width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Every row is as tall as one whose cell shows an icon, so the view may
    // take all rows to be as tall as the first one. Without that, each change
    // to a cell made the view measure the whole row again, text layout
    // included, which made ticking or queueing thousands of rows slow.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // The view asks for a size hint of every row it lays out; decoding the
    // style's icon each time made a rebuild of a long table several times
    // dearer. The icons are kept per style.
    const QIcon &icon_of(QStyle::StandardPixmap which, const QStyle *style,
                         const QWidget *widget) const;
    mutable QPointer<const QStyle> icon_style_;
    mutable QIcon complete_icon_;
    mutable QIcon failed_icon_;
};
