#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

namespace kestrune {

// How many of a column's widest-looking texts are measured to fit it.
inline constexpr int WIDTH_CANDIDATES = 16;

// A rough width of a text in character cells, for choosing which texts to
// measure: a wide East Asian character counts two cells, any other one.
int estimated_text_width(QStringView text);

// The rows, at most `count` of them, whose texts look widest by
// estimated_text_width, widest first; ties keep the earlier row first.
// Laying out every title of a channel of thousands to find the widest one
// costs tens of milliseconds on every rebuild; the widest text in pixels is
// among the few that look widest by their characters.
QList<int> widest_rows(int rows, const std::function<QString(int)> &text_of, int count);

// The same gathered as rows come, rows given in increasing order: a listing
// that adds thousands of rows at a time looks at each text once, as it
// comes, and asks for the widest of all the rows added since it last
// cleared.
class WidestRows {
public:
    explicit WidestRows(int count);
    void add(int row, QStringView text);
    QList<int> rows() const;
    void clear() { widest_.clear(); }

private:
    int count_;
    // (-width, row), ascending: the widest first.
    std::vector<std::pair<int, int>> widest_;
};

} // namespace kestrune
