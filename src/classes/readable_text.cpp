#include "classes/readable_text.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {

// Appends one paragraph (no line breaks) to `lines`, wrapped.
void wrap_paragraph(const QString &paragraph, int line_length, QStringList &lines) {
    const qsizetype before = lines.size();
    QString line;
    for (QString word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
        while (word.size() > line_length) {
            if (!line.isEmpty()) {
                lines.append(line);
                line.clear();
            }
            lines.append(word.left(line_length));
            word.remove(0, line_length);
        }
        if (word.isEmpty())
            continue;
        if (!line.isEmpty() && line.size() + 1 + word.size() > line_length) {
            lines.append(line);
            line.clear();
        }
        line += line.isEmpty() ? word : u' ' + word;
    }
    if (!line.isEmpty() || lines.size() == before)
        lines.append(line);
}

// Qt shows a text that opens with a tag as rich text (Qt::mightBeRichText
// lives in the GUI library; this is its first test, which is the one that
// matters for the texts given here).
bool looks_rich(const QString &text) {
    const QString start = text.trimmed();
    return start.startsWith(u'<') && start.contains(u'>');
}

} // namespace

QString wrapped_tool_tip(const QString &text, int line_length) {
    if (line_length < 1 || text.size() <= line_length || looks_rich(text))
        return text;
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n'))
        wrap_paragraph(paragraph, line_length, lines);
    return lines.join(u'\n');
}

QString spoken_progress(const QString &text, const QString &reason) {
    // The worker's own form: a decimal number, a space and "%".
    static const QRegularExpression report(u"^(\\d+(?:\\.\\d+)?) %$"_s);
    if (const QRegularExpressionMatch match = report.match(text); match.hasMatch()) {
        const int whole = int(match.captured(1).toDouble());
        return QCoreApplication::translate("kestrune", "downloading, %1 %").arg(whole);
    }
    if (text == u"Failed"_s && !reason.isEmpty())
        return QCoreApplication::translate("kestrune", "Failed: %1").arg(reason);
    return text;
}

} // namespace kestrune
