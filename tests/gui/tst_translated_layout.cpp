// Translations run longer than English: under a pseudo-translation 40 %
// longer than every source text, the main window and its dialogs still
// show every label and button whole on a 1366 × 768 screen. Then the
// German translation and Qt's own load for a German user.

#include "classes/cookies_dialog.h"
#include "classes/dialogs.h"
#include "classes/library_store.h"
#include "classes/mainwindow.h"
#include "classes/settings.h"
#include "classes/tools_dialog.h"
#include "classes/translations.h"
#include "platform/engine_run_options.h"
#include "support/temporary_home.h"
#include "ui_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

const QSize SCREEN(1366, 768);

// Every text 40 % longer: vowels doubled from the start, then "·" where a
// text has too few. Rich texts and key sequences are left alone.
class LongerTranslator final : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char *, int) const override {
        QString text = QString::fromUtf8(source);
        if (text.isEmpty() || text.startsWith(u'<') || text.contains(u"Ctrl+"_s))
            return {};
        const qsizetype wanted = text.size() * 14 / 10;
        static const QString vowels = u"aeiouAEIOU"_s;
        for (qsizetype i = 0; i < text.size() && text.size() < wanted; ++i) {
            if (vowels.contains(text.at(i))) {
                text.insert(i + 1, text.at(i));
                ++i;
            }
        }
        while (text.size() < wanted)
            text += u'·';
        return text;
    }
};

// Labels and buttons shown in `top` whose text is cut: narrower than they
// ask for, and not wrapping.
QStringList cut_texts(QWidget *top) {
    QStringList cut;
    for (QLabel *label : top->findChildren<QLabel *>()) {
        if (label->isVisibleTo(top) && !label->wordWrap() && !label->text().isEmpty() &&
            label->sizeHint().width() > label->width())
            cut << label->text();
    }
    for (QAbstractButton *button : top->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(top) && !button->text().isEmpty() &&
            button->sizeHint().width() > button->width())
            cut << button->text();
    }
    return cut;
}

void check_fits(QWidget *top) {
    const QSize minimum = top->minimumSizeHint();
    QVERIFY2(minimum.width() <= SCREEN.width() && minimum.height() <= SCREEN.height(),
             qPrintable(u"%1 needs %2 × %3"_s.arg(top->objectName())
                            .arg(minimum.width())
                            .arg(minimum.height())));
    QVERIFY(QTest::qWaitForWindowExposed(top));
    // Every tab is looked at, since the widgets of a hidden one have no size.
    const QList<QTabWidget *> tab_widgets = top->findChildren<QTabWidget *>();
    if (tab_widgets.isEmpty()) {
        const QStringList cut = cut_texts(top);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u" | "_s)));
    }
    for (QTabWidget *tabs : tab_widgets) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            const QStringList cut = cut_texts(top);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u" | "_s)));
        }
    }
}

} // namespace

class TestTranslatedLayout : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    LongerTranslator longer;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
        Q_INIT_RESOURCE(resources);
        QCoreApplication::installTranslator(&longer);
    }

    void main_window() {
        MainWindow window;
        window.reinit_model();
        window.resize(SCREEN);
        window.show();
        check_fits(&window);
    }

    void dialogs() {
        kestrune::LibraryStore library(home.filePath(u"library.sqlite"_s));
        SettingsDialog settings;
        settings.show_extras(&library, std::nullopt);
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        const QStringList cut = cut_texts(&settings);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u" | "_s)));
        // The line under the video format wraps: every format's fits its height.
        QComboBox *formats = settings.ui->pref_vid_format_dropdown;
        QLabel *description = settings.video_format_description;
        for (int i = 0; i < formats->count(); ++i) {
            formats->setCurrentIndex(i);
            QVERIFY2(description->heightForWidth(description->width()) <= description->height(),
                     qPrintable(description->text()));
        }

        CookiesDialog cookies(kestrune::CookieSource{});
        cookies.show();
        check_fits(&cookies);

        ToolsDialog tools;
        tools.show();
        check_fits(&tools);

        CustomDialog message(QCoreApplication::translate("MainWindow", "URL error"),
                             QCoreApplication::translate("MainWindow", "Please check your URL"),
                             u"details"_s);
        message.show();
        check_fits(&message);
    }

    // Last: the translators below stay installed for the rest of the run.
    void german_for_a_german_user() {
        QCoreApplication::removeTranslator(&longer);
        // English first: a later German does not win over it.
        QCOMPARE(kestrune::install_translations({u"en-GB"_s, u"de-DE"_s}), QString());
        QCOMPARE(QCoreApplication::translate("MainWindow", "Fetch"), u"Fetch"_s);
        QCOMPARE(kestrune::install_translations({u"de-AT"_s, u"en-US"_s}), u"de"_s);
        QCOMPARE(QCoreApplication::translate("MainWindow", "Fetch"), u"Abrufen"_s);
        QCOMPARE(kestrune::count_text(1234), u"1.234"_s);
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), u"Abbrechen"_s);
    }
};

QTEST_MAIN(TestTranslatedLayout)
#include "tst_translated_layout.moc"
