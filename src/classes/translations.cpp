#include "classes/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace kestrune {

namespace {
QLocale &count_locale() {
    static QLocale locale(QLocale::English);
    return locale;
}
} // namespace

QString install_translations(const QStringList &ui_languages) {
    auto *app = QCoreApplication::instance();
    for (QString language : ui_languages) {
        language.replace(u'-', u'_');
        // English is the source language: a later language in the list
        // ("en-US", "de") must not win over it.
        if (language == u"C"_s || language.startsWith(u"en"_s))
            return {};
        auto *own = new QTranslator(app);
        // load() tries "kestrune_de_AT", then "kestrune_de".
        if (!own->load(u"kestrune_"_s + language, u":/i18n"_s)) {
            delete own;
            continue;
        }
        QCoreApplication::installTranslator(own);
        const QString loaded = own->language().section(u'_', 0, 0);
        count_locale() = QLocale(loaded);
        auto *qt = new QTranslator(app);
        if (qt->load(u"qtbase_"_s + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt;
        return loaded;
    }
    return {};
}

QString count_text(qint64 count) {
    return count_locale().toString(count);
}

} // namespace kestrune
