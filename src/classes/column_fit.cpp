#include "classes/column_fit.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrune {

namespace {

// The blocks whose characters are drawn two cells wide: Hangul Jamo, the CJK
// blocks from radicals to Yi, Hangul syllables, compatibility ideographs and
// forms, and the full-width forms. A surrogate pair (most emoji, the rarer
// ideographs) is two code units and so counts two cells on its own.
bool is_wide(char16_t unit) {
    if (unit < 0x1100)
        return false;
    return (unit >= 0x1100 && unit <= 0x115F) || (unit >= 0x2E80 && unit <= 0xA4CF) ||
           (unit >= 0xAC00 && unit <= 0xD7A3) || (unit >= 0xF900 && unit <= 0xFAFF) ||
           (unit >= 0xFE30 && unit <= 0xFE4F) || (unit >= 0xFF00 && unit <= 0xFF60) ||
           (unit >= 0xFFE0 && unit <= 0xFFE6);
}

} // namespace

int estimated_text_width(QStringView text) {
    int cells = 0;
    for (const QChar c : text)
        cells += is_wide(c.unicode()) ? 2 : 1;
    return cells;
}

QList<int> widest_rows(int rows, const std::function<QString(int)> &text_of, int count) {
    WidestRows widest(count);
    for (int row = 0; row < rows; ++row)
        widest.add(row, text_of(row));
    return widest.rows();
}

WidestRows::WidestRows(int count)
    : count_(std::max(count, 0)) {
    widest_.reserve(size_t(count_) + 1);
}

void WidestRows::add(int row, QStringView text) {
    const std::pair<int, int> entry(-estimated_text_width(text), row);
    // Most rows are no wider than the narrowest kept: one comparison. A
    // later row as wide as it stays out, so ties keep the earlier row.
    if (qsizetype(widest_.size()) == count_ && (count_ == 0 || !(entry < widest_.back())))
        return;
    widest_.insert(std::upper_bound(widest_.begin(), widest_.end(), entry), entry);
    if (qsizetype(widest_.size()) > count_)
        widest_.pop_back();
}

QList<int> WidestRows::rows() const {
    QList<int> result;
    result.reserve(qsizetype(widest_.size()));
    for (const auto &[width, row] : widest_)
        result.append(row);
    return result;
}

} // namespace kestrune
