// The shipped translations: complete, true to the placeholders and
// accelerators of their sources, and up to date with the sources (lupdate
// run on the sources adds or drops nothing).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type; // "", "unfinished", "obsolete" or "vanished"
};

QList<Message> read_ts(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            message = {context, {}, {}, {}};
        } else if (xml.name() == u"source") {
            message.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            message.type = xml.attributes().value(u"type"_s).toString();
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages.append(message);
        }
    }
    if (xml.hasError())
        qWarning() << path << xml.errorString();
    return xml.hasError() ? QList<Message>{} : messages;
}

// %1…%99 and %n, as many times as each occurs.
QStringList placeholders(const QString &text) {
    static const QRegularExpression marker(u"%(?:\\d{1,2}|L?n)"_s);
    QStringList found;
    for (const QRegularExpressionMatch &match : marker.globalMatch(text))
        found << match.captured();
    found.sort();
    return found;
}

QChar accelerator(const QString &text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

QString ts_path(const QString &language) {
    return QStringLiteral(KESTRUNE_TRANSLATIONS_DIR) + u"/kestrune_"_s + language + u".ts"_s;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shipped_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("de") << u"de"_s;
        QTest::newRow("fr") << u"fr"_s;
    }

    // Every message translated, none left from a text the sources dropped,
    // each placeholder kept, and no two accelerators alike in one context
    // (a context is one window or dialog, its menus included).
    void shipped() {
        QFETCH(QString, language);
        const QList<Message> messages = read_ts(ts_path(language));
        QVERIFY2(!messages.isEmpty(), qPrintable(ts_path(language)));
        QHash<QString, QHash<QChar, QString>> accelerators;
        for (const Message &message : messages) {
            const QString where = message.context + u": "_s + message.source;
            QVERIFY2(message.type.isEmpty(), qPrintable(message.type + u" "_s + where));
            QVERIFY2(!message.translation.isEmpty(), qPrintable(where));
            QVERIFY2(placeholders(message.translation) == placeholders(message.source),
                     qPrintable(where + u" -> "_s + message.translation));
            const QChar key = accelerator(message.translation);
            QCOMPARE(key.isNull(), accelerator(message.source).isNull());
            if (key.isNull())
                continue;
            QString &holder = accelerators[message.context][key];
            QVERIFY2(holder.isEmpty() || holder == message.translation,
                     qPrintable(holder + u" / "_s + message.translation));
            holder = message.translation;
        }
    }

    // lupdate over the sources, into a copy of the file, changes nothing:
    // a text added, changed or dropped in the sources must be translated
    // (or dropped) in the file too. The options are the update target's.
    void up_to_date_data() { shipped_data(); }
    void up_to_date() {
        QFETCH(QString, language);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(u"kestrune_"_s + language + u".ts"_s);
        QVERIFY(QFile::copy(ts_path(language), copy));
        QProcess lupdate;
        lupdate.start(QStringLiteral(KESTRUNE_LUPDATE),
                      {u"-locations"_s, u"none"_s, u"-no-obsolete"_s, u"-no-ui-lines"_s,
                       u"-silent"_s, QStringLiteral(KESTRUNE_SOURCES_DIR), u"-ts"_s, copy});
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitCode(), 0);
        QFile before(ts_path(language));
        QFile after(copy);
        QVERIFY(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
        const QByteArray old_text = before.readAll();
        const QByteArray new_text = after.readAll();
        QVERIFY2(old_text == new_text, "out of date: build the update_translations target and "
                                       "translate what it marks unfinished");
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
