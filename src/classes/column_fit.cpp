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
    std::vector<std::pair<int, int>> widths; // (-width, row): ascending is widest first
    widths.reserve(size_t(std::max(rows, 0)));
    for (int row = 0; row < rows; ++row)
        widths.emplace_back(-estimated_text_width(text_of(row)), row);
    const auto taken = widths.begin() + std::clamp<qsizetype>(count, 0, qsizetype(widths.size()));
    std::partial_sort(widths.begin(), taken, widths.end());
    QList<int> result;
    result.reserve(taken - widths.begin());
    for (auto it = widths.begin(); it != taken; ++it)
        result.append(it->second);
    return result;
}

} // namespace kestrune
