#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

namespace kestrune {

// A rough width of a text in character cells, for choosing which texts to
// measure: a wide East Asian character counts two cells, any other one.
int estimated_text_width(QStringView text);

// The rows, at most `count` of them, whose texts look widest by
// estimated_text_width, widest first; ties keep the earlier row first.
// Laying out every title of a channel of thousands to find the widest one
// costs tens of milliseconds on every rebuild; the widest text in pixels is
// among the few that look widest by their characters.
QList<int> widest_rows(int rows, const std::function<QString(int)> &text_of, int count);

} // namespace kestrune
