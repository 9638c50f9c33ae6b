#pragma once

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

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
