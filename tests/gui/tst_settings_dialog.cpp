/*
 * Drives the settings dialog and checks it against three things: the state of its widgets, the
 * record held by the SettingsManager singleton, and the bytes of user_settings.json in a temporary
 * home. Before each test row, init deletes the file and rebuilds the store; tests that need
 * another record write it with start_with, which makes the store load it anew. A test then builds
 * a dialog, edits or clicks widgets, and compares form, store and file. Modal dialogs block their
 * caller, so code that handles one is queued before the call that opens it.
 */
#include "classes/dialogs.h"
#include "classes/download_thread.h"
#include "classes/engine_options.h"
#include "classes/mainwindow.h"
#include "classes/settings.h"
#include "classes/settings_manager.h"
#include "classes/settings_text.h"
#include "support/dialog_watcher.h"
#include "support/file_size_cap.h"
#include "support/temporary_home.h"
#include "ui_settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

// Runs `act` on the modal dialog that opens next, once it is shown.
template <typename Dialog, typename Act> void on_next_modal(Act act) {
    // The zero timer fires once an event loop runs, here the modal dialog's own loop. The call
    // therefore has to come before the exec(), click or key press that opens the dialog. `act` is
    // copied into the timer's closure, but what it captures by reference must outlive that nested
    // loop.
    QTimer::singleShot(0, [act] {
        // A modal widget of another type counts as not open yet, since the cast gives null for it.
        // On a timeout the macro records the failure and leaves the lambda, so `act` is not called
        // with a null pointer.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<Dialog *>(QApplication::activeModalWidget()), 20000);
        act(qobject_cast<Dialog *>(QApplication::activeModalWidget()));
    });
}

// A missing or unreadable file gives the same empty array as an empty file. Callers that compare
// contents before and after an action cannot tell these cases apart.
QByteArray read_all(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything a user can see of the form's state, keyed by object name.
QVariantMap snapshot(const SettingsDialog &dialog) {
    // A flat map lets two forms be compared with one equality check. Each box or edit puts in two
    // entries, its value under the object name and its enabled state under that name plus
    // ".enabled".
    QVariantMap state;
    for (const QComboBox *box : dialog.findChildren<QComboBox *>()) {
        // The index is recorded, not the text, so the comparison also depends on the order of the
        // items, which dropdown_items pins down.
        state[box->objectName()] = box->currentIndex();
        state[box->objectName() + u".enabled"_s] = box->isEnabled();
    }
    for (const QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        state[edit->objectName()] = edit->text();
        state[edit->objectName() + u".enabled"_s] = edit->isEnabled();
    }
    state[u"check_audio_only"_s] = dialog.ui->check_audio_only->isChecked();
    return state;
}

// Wraps every text of the "Settings" context, to tell texts that went
// through the translation function from texts set directly.
class MarkingTranslator final : public QTranslator {
public:
    // A QTranslator without loaded translation data reports itself as empty. This one makes its
    // texts in code, so it has to answer false to be treated like a translator that has content.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override {
        // A null string means "no translation here", so texts of other contexts, such as those of
        // Qt itself, stay as they are.
        if (qstrcmp(context, "Settings") != 0)
            return {};
        // "Save" becomes "[Save]". The disambiguation and the plural count are ignored, since the
        // brackets alone prove that the text came through here.
        return u'[' + QString::fromUtf8(source) + u']';
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot named like another one plus "_data" fills a
// table, and the test then runs once for each row, with init called before each run.
class TestSettingsDialog : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    // These paths are spelled out here instead of being asked from the program, so a test fails if
    // the program starts to read, write or default to another place.
    QString config_file() const { return home.filePath(u"config/kestrune/user_settings.json"_s); }
    QString default_directory() const { return home.path() + u"/Downloads"_s; }

    // A store that loaded `record` from the file, as at a program start.
    void start_with(const SettingsRecord &record) {
        // Opening with Truncate drops whatever the store wrote earlier in the test. A failing
        // QVERIFY leaves this helper only; the calling test is marked as failed but runs on.
        QFile file(config_file());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kestrune::settings_to_text(record));
        // Closing flushes the buffered bytes. It has to come before the new store is made, or that
        // store could read an incomplete file.
        file.close();
        // init has already created a store for this test. Without the reset, instance() would hand
        // back that one and the file just written would not be read.
        SettingsManager::reset_instance_for_tests();
        SettingsManager::instance();
    }

    // Tests that need an unusual record take this one and change a few keys, so the keys they
    // leave alone keep the program's own defaults.
    SettingsRecord default_record() const {
        return SettingsManager::instance().load_default_settings();
    }

private Q_SLOTS:
    // Runs once, ahead of the first init, so the home is switched before the store is created for
    // the first time.
    void initTestCase() {
        QVERIFY(home.isValid());
        use_temporary_home(home);
    }

    // Every test starts from a first start: no file, so the default record.
    void init() {
        // The result is ignored because a missing file is just as good. The removal comes before
        // the reset so that the new store finds nothing to load.
        QFile::remove(config_file());
        SettingsManager::reset_instance_for_tests();
        SettingsManager::instance();
    }

    // The row name is the object name that the test looks up. An invalid rectangle means that
    // position is not checked, and the text column is compared for labels and buttons only, so it
    // stays empty for the other classes.
    void widgets_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // A default QRect has no width and no height, so isValid() is false. It marks widgets
        // placed by a layout, whose exact size depends on font and style.
        const QRect none;
        QTest::newRow("save_button") << u"QPushButton"_s << QRect(570, 480, 80, 22) << u"Save"_s;
        QTest::newRow("close_button") << u"QPushButton"_s << QRect(670, 480, 80, 22) << u"Close"_s;
        QTest::newRow("layoutWidget") << u"QWidget"_s << QRect(20, 180, 391, 51) << QString();
        QTest::newRow("pref_vid_quality_label")
            << u"QLabel"_s << none << u"Preferred video quality:"_s;
        QTest::newRow("pref_vid_quality_dropdown") << u"QComboBox"_s << none << QString();
        QTest::newRow("layoutWidget_2") << u"QWidget"_s << QRect(20, 110, 391, 51) << QString();
        QTest::newRow("pref_vid_format") << u"QLabel"_s << none << u"Preferred video format:"_s;
        QTest::newRow("pref_vid_format_dropdown") << u"QComboBox"_s << none << QString();
        QTest::newRow("layoutWidget_3") << u"QWidget"_s << QRect(20, 320, 391, 51) << QString();
        QTest::newRow("audio_quality_label")
            << u"QLabel"_s << none << u"Preferred audio quality:"_s;
        QTest::newRow("pref_aud_quality_dropdown") << u"QComboBox"_s << none << QString();
        QTest::newRow("layoutWidget_4") << u"QWidget"_s << QRect(20, 250, 391, 51) << QString();
        QTest::newRow("pref_aud_format") << u"QLabel"_s << none << u"Preferred audio format:"_s;
        QTest::newRow("pref_aud_format_dropdown") << u"QComboBox"_s << none << QString();
        QTest::newRow("layoutWidget_5") << u"QWidget"_s << QRect(20, 390, 601, 72) << QString();
        QTest::newRow("proxy_label") << u"QLabel"_s << none << u"SOCKS / proxy:"_s;
        QTest::newRow("proxy_server_type") << u"QComboBox"_s << none << QString();
        QTest::newRow("proxy_server_label") << u"QLabel"_s << none << u"Server:"_s;
        QTest::newRow("proxy_server_addr") << u"QLineEdit"_s << none << QString();
        QTest::newRow("proxy_port_label") << u"QLabel"_s << none << u"Port:"_s;
        QTest::newRow("proxy_server_port") << u"QLineEdit"_s << none << QString();
        QTest::newRow("layoutWidget_6") << u"QWidget"_s << QRect(20, 40, 601, 72) << QString();
        QTest::newRow("save_downloads_label") << u"QLabel"_s << none << u"Save downloads to:"_s;
        QTest::newRow("save_downloads_edit") << u"QLineEdit"_s << none << QString();
        QTest::newRow("browse_btn") << u"QPushButton"_s << none << u"Browse"_s;
        QTest::newRow("layoutWidget_7") << u"QWidget"_s << QRect(440, 120, 278, 94) << QString();
        QTest::newRow("check_audio_only")
            << u"QCheckBox"_s << none << u"Only the associated audio tracks"_s;
        QTest::newRow("label") << u"QLabel"_s << none
                               << u"(Entire videos may be downloaded, then"_s;
        QTest::newRow("label_2") << u"QLabel"_s << none
                                 << u"audio would be extracted and the videos"_s;
        QTest::newRow("label_3") << u"QLabel"_s << none << u"will be deleted.)"_s;
    }

    void widgets() {
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        SettingsDialog dialog;
        // The search goes through all levels below the dialog, so it also finds widgets that sit
        // inside a container.
        auto *widget = dialog.findChild<QWidget *>(name);
        QVERIFY(widget);
        // findChild would accept a subclass as well; comparing the class name pins the exact type.
        QCOMPARE(QString::fromUtf8(widget->metaObject()->className()), className);
        if (geometry.isValid()) {
            // Geometry is relative to the parent, so the expected coordinates mean what the table
            // says only if the parent is the dialog itself.
            QCOMPARE(widget->parentWidget(), &dialog);
            QCOMPARE(widget->geometry(), geometry);
        }
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), text);
        // Push buttons and the check box both derive from QAbstractButton, so this one cast covers
        // both kinds. A label fails the cast and is handled above.
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(button->text(), text);
    }

    // Creation order is also the keyboard focus order: no tab order is set.
    void creation_order_and_layouts() {
        SettingsDialog dialog;
        QCOMPARE(dialog.objectName(), u"Settings"_s);
        QCOMPARE(dialog.windowTitle(), u"Settings"_s);
        QCOMPARE(dialog.size(), QSize(764, 512));
        // Without a top-level layout, nothing moves the containers and the two bottom buttons when
        // the dialog is resized; they keep their fixed geometry.
        QVERIFY(!dialog.layout());

        QStringList order;
        // The focus chain is a ring that holds labels and containers as well as widgets that take
        // focus, so the walk ends when it is back at the dialog. Nameless widgets and those with a
        // "qt_" name are helpers that Qt makes inside its own controls, and they are skipped.
        for (QWidget *w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"_s))
                order << w->objectName();
        // Each container stands right before its members. Creation order differs from the visual
        // order: save_button and close_button come first although they sit at y 480, and
        // save_downloads_edit comes near the end although its container is at y 40.
        const QStringList expected{u"save_button"_s,
                                   u"close_button"_s,
                                   u"layoutWidget"_s,
                                   u"pref_vid_quality_label"_s,
                                   u"pref_vid_quality_dropdown"_s,
                                   u"layoutWidget_2"_s,
                                   u"pref_vid_format"_s,
                                   u"pref_vid_format_dropdown"_s,
                                   u"layoutWidget_3"_s,
                                   u"audio_quality_label"_s,
                                   u"pref_aud_quality_dropdown"_s,
                                   u"layoutWidget_4"_s,
                                   u"pref_aud_format"_s,
                                   u"pref_aud_format_dropdown"_s,
                                   u"layoutWidget_5"_s,
                                   u"proxy_label"_s,
                                   u"proxy_server_type"_s,
                                   u"proxy_server_label"_s,
                                   u"proxy_server_addr"_s,
                                   u"proxy_port_label"_s,
                                   u"proxy_server_port"_s,
                                   u"layoutWidget_6"_s,
                                   u"save_downloads_label"_s,
                                   u"save_downloads_edit"_s,
                                   u"browse_btn"_s,
                                   u"layoutWidget_7"_s,
                                   u"check_audio_only"_s,
                                   u"label"_s,
                                   u"label_2"_s,
                                   u"label_3"_s};
        QCOMPARE(order, expected);

        // Each entry pairs a layout's object name with its members in display order, left to right
        // or, for verticalLayout, top to bottom.
        const QList<std::pair<QString, QStringList>> layouts{
            {u"vid_quality_hlayout"_s,
             {u"pref_vid_quality_label"_s, u"pref_vid_quality_dropdown"_s}},
            {u"pref_video_format_layout"_s, {u"pref_vid_format"_s, u"pref_vid_format_dropdown"_s}},
            {u"audio_quality_hlayout"_s,
             {u"audio_quality_label"_s, u"pref_aud_quality_dropdown"_s}},
            {u"pref_audio_format_layout"_s, {u"pref_aud_format"_s, u"pref_aud_format_dropdown"_s}},
            {u"proxy_server_layout"_s,
             {u"proxy_label"_s, u"proxy_server_type"_s, u"proxy_server_label"_s,
              u"proxy_server_addr"_s, u"proxy_port_label"_s, u"proxy_server_port"_s}},
            {u"dl_dir_layout"_s,
             {u"save_downloads_label"_s, u"save_downloads_edit"_s, u"browse_btn"_s}},
            {u"verticalLayout"_s, {u"check_audio_only"_s, u"label"_s, u"label_2"_s, u"label_3"_s}}};
        for (const auto &[name, members] : layouts) {
            // Layouts are QObject children too, so findChild reaches them by name. QBoxLayout is
            // the common base of the horizontal and vertical kinds, which is why the direction is
            // checked separately.
            auto *layout = dialog.findChild<QBoxLayout *>(name);
            QVERIFY2(layout, qPrintable(name));
            QCOMPARE(layout->direction(), name == u"verticalLayout"_s ? QBoxLayout::TopToBottom
                                                                      : QBoxLayout::LeftToRight);
            QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
            // Equal counts keep both indexes of the loop below in range. A spacer also counts as
            // an item, so an added one fails here.
            QCOMPARE(layout->count(), members.size());
            for (int i = 0; i < members.size(); ++i) {
                QCOMPARE(layout->itemAt(i)->widget()->objectName(), members[i]);
                // A layout positions widgets but does not own them. Their parent has to be the
                // container that the layout is set on.
                QCOMPARE(layout->itemAt(i)->widget()->parentWidget(), layout->parentWidget());
            }
        }

        const QSizePolicy port = dialog.ui->proxy_server_port->sizePolicy();
        QCOMPARE(port.horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(port.verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(port.horizontalStretch(), 0);
        QCOMPARE(port.verticalStretch(), 0);
        // The height is Qt's default maximum, so only the width is limited, to 70.
        QCOMPARE(dialog.ui->proxy_server_port->maximumSize(), QSize(70, 16777215));
    }

    // The order of the items is part of the check. Item 0 is what a dropdown shows when the stored
    // value matches nothing, snapshot records indexes, and toggles_follow_the_controls passes 3 to
    // mean "SOCKS5" in the last list.
    void dropdown_items_data() {
        QTest::addColumn<QStringList>("items");
        QTest::newRow("pref_vid_quality_dropdown")
            << QStringList{u"144p"_s,       u"240p"_s,       u"360p"_s,
                           u"480p"_s,       u"720p (HD)"_s,  u"1080p (Full HD)"_s,
                           u"1440p (2K)"_s, u"2160p (4K)"_s, u"Best available"_s};
        QTest::newRow("pref_vid_format_dropdown") << QStringList{
            u"Any"_s, u"mp4"_s, u"webm"_s, u"avi"_s, u"mov"_s, u"mkv"_s, u"flv"_s, u"3gp"_s};
        QTest::newRow("pref_aud_quality_dropdown")
            << QStringList{u"32 kbps"_s,  u"64 kbps"_s,  u"128 kbps"_s, u"160 kbps"_s,
                           u"192 kbps"_s, u"256 kbps"_s, u"320 kbps"_s, u"Best available"_s};
        QTest::newRow("pref_aud_format_dropdown") << QStringList{
            u"Any"_s,  u"mp3"_s, u"ogg / oga [Vorbis]"_s, u"m4a"_s, u"aac"_s, u"opus"_s,
            u"flac"_s, u"wav"_s};
        QTest::newRow("proxy_server_type")
            << QStringList{u"None"_s, u"HTTPS"_s, u"SOCKS4"_s, u"SOCKS5"_s};
    }

    void dropdown_items() {
        QFETCH(QStringList, items);
        SettingsDialog dialog;
        auto *box = dialog.findChild<QComboBox *>(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(box);
        // On a box that cannot be edited, currentText is always the text of an item, and
        // setCurrentText selects a matching item instead of putting in free text. The other tests
        // rely on both.
        QVERIFY(!box->isEditable());
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        QCOMPARE(shown, items);
    }

    // Every text of the form goes through the translation function under
    // "Settings", items included, so a translation can replace all of them.
    void texts_are_translatable() {
        // The translator has to be installed before the dialog is built, because the form fetches
        // its texts during construction.
        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        SettingsDialog dialog;
        // It is removed before the checks, which may leave the function early, so it cannot affect
        // later tests. The texts already fetched keep their brackets.
        QCoreApplication::removeTranslator(&translator);

        QStringList texts{dialog.windowTitle()};
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            texts << label->text();
        for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
            texts << button->text();
        for (const QComboBox *box : dialog.findChildren<QComboBox *>())
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        // One window title, 11 labels, 4 buttons with the check box among them, then the items of
        // the five dropdowns: 9, 8, 8, 8 and 4, which makes 53. Without this count, a text that is
        // no longer collected would go unnoticed in the loop below.
        QCOMPARE(texts.size(), 1 + 11 + 4 + 9 + 8 + 8 + 8 + 4);
        for (const QString &text : texts)
            QVERIFY2(text.startsWith(u'[') && text.endsWith(u']'), qPrintable(text));
    }

    void fresh_record_form() {
        SettingsDialog dialog;
        const Ui_Settings &ui = *dialog.ui;
        // The field shows the path with the separators of the platform, so the expected path is
        // converted in the same way.
        QCOMPARE(ui.save_downloads_edit->text(), QDir::toNativeSeparators(default_directory()));
        QCOMPARE(ui.pref_vid_format_dropdown->currentText(), u"mp4"_s);
        QCOMPARE(ui.pref_aud_format_dropdown->currentText(), u"mp3"_s);
        // The record holds the engine values "1080p" and "best".
        QCOMPARE(ui.pref_vid_quality_dropdown->currentText(), u"1080p (Full HD)"_s);
        QCOMPARE(ui.pref_aud_quality_dropdown->currentText(), u"Best available"_s);
        QCOMPARE(ui.proxy_server_type->currentText(), u"None"_s);
        QCOMPARE(ui.proxy_server_addr->text(), QString());
        QCOMPARE(ui.proxy_server_port->text(), QString());
        // The type is "None", so server and port are disabled. The dropdowns below follow the
        // check box instead: while it is off, the video pair is enabled and the audio pair is not.
        QVERIFY(!ui.proxy_server_addr->isEnabled());
        QVERIFY(!ui.proxy_server_port->isEnabled());
        QVERIFY(!ui.check_audio_only->isChecked());
        QVERIFY(ui.pref_vid_format_dropdown->isEnabled());
        QVERIFY(ui.pref_vid_quality_dropdown->isEnabled());
        QVERIFY(!ui.pref_aud_format_dropdown->isEnabled());
        QVERIFY(!ui.pref_aud_quality_dropdown->isEnabled());
    }

    // Comparing raw bytes instead of parsed values also fixes the key order, the blank after each
    // colon and comma, and the JSON type of each value. The qualities appear as display texts
    // although the default record held engine values.
    void save_on_fresh_form_is_byte_exact() {
        SettingsDialog dialog;
        // click() works on a dialog that was not shown and runs the connected slots before it
        // returns, so the file can be read at once.
        dialog.ui->save_button->click();
        const QByteArray expected =
            "{\"download_directory\": \"" + QFile::encodeName(default_directory()) +
            "\", \"preferred_video_format\": \"mp4\", \"preferred_audio_format\": \"mp3\", "
            "\"preferred_video_quality\": \"1080p (Full HD)\", "
            "\"preferred_audio_quality\": \"Best available\", "
            "\"proxy_server_type\": \"None\", \"proxy_server_addr\": \"\", "
            "\"proxy_server_port\": \"\", \"audio_only\": false}";
        QCOMPARE(read_all(config_file()), expected);
        // The record in memory must give the same text as the file, so a reopened dialog sees the
        // same values whether or not the program was restarted.
        QCOMPARE(kestrune::settings_to_text(SettingsManager::instance().settings()), expected);

        // Each Save writes again, whatever the file holds meanwhile.
        QFile file(config_file());
        // The record has not changed since the first Save, so a Save that skipped unchanged
        // records would leave the emptied file as it is and fail the next comparison.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        dialog.ui->save_button->click();
        QCOMPARE(read_all(config_file()), expected);
        // Saving does not accept the dialog; accept() would have set the result to Accepted.
        QVERIFY(dialog.result() != QDialog::Accepted);
    }

    // A first start stores engine values; the dialog stores display texts.
    // Either selects the item of that choice, and Save stores its display text.
    void stored_choice_selects_its_item_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        const QString vq = u"preferred_video_quality"_s;
        const QString aq = u"preferred_audio_quality"_s;
        const QString af = u"preferred_audio_format"_s;
        QTest::addRow("video 1080p") << vq << u"1080p"_s << u"1080p (Full HD)"_s;
        QTest::addRow("video best") << vq << u"best"_s << u"Best available"_s;
        // Rows whose stored and shown texts are equal cover records that an earlier Save wrote.
        // The other rows go from an engine value to a longer item, such as "320k" to "320 kbps".
        QTest::addRow("video display text") << vq << u"720p (HD)"_s << u"720p (HD)"_s;
        QTest::addRow("audio 320k") << aq << u"320k"_s << u"320 kbps"_s;
        QTest::addRow("audio best") << aq << u"best"_s << u"Best available"_s;
        QTest::addRow("audio display text") << aq << u"64 kbps"_s << u"64 kbps"_s;
        QTest::addRow("vorbis") << af << u"vorbis"_s << u"ogg / oga [Vorbis]"_s;
        QTest::addRow("format Any") << af << u"Any"_s << u"Any"_s;
    }

    void stored_choice_selects_its_item() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // Only the tested key differs from the default record, so a wrong selection can be traced
        // to that one value.
        SettingsRecord record = default_record();
        record[key.toStdString()] = stored.toStdString();
        start_with(record);

        SettingsDialog dialog;
        // A key used in the data table must have an entry here. For an unknown key, value()
        // returns a null pointer, which the next comparison would dereference.
        const QHash<QString, QComboBox *> dropdowns{
            {u"preferred_video_quality"_s, dialog.ui->pref_vid_quality_dropdown},
            {u"preferred_audio_quality"_s, dialog.ui->pref_aud_quality_dropdown},
            {u"preferred_audio_format"_s, dialog.ui->pref_aud_format_dropdown}};
        QCOMPARE(dropdowns.value(key)->currentText(), shown);
        // Nothing is edited before this Save. A stored "1080p" therefore turns into "1080p (Full
        // HD)" just by opening the form and saving it.
        dialog.ui->save_button->click();
        // Comparing optionals keeps a value that could not be read apart from an empty text.
        QCOMPARE(kestrune::record_text(SettingsManager::instance().settings(), key.toUtf8()),
                 std::optional(shown));
    }

    // Input that would make every download fail is refused with a message
    // naming the field; focus goes back there and nothing is stored until
    // the field is fixed.
    void refused_field_data() {
        // `field` names the line edit that is expected to be refused. The test later puts `fix`
        // into that same edit and leaves the others alone, so each row may hold only one fault
        // that Save checks for.
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("fix");
        QTest::addColumn<QString>("message");

        // Neither "new" nor "sub" exists. The folder must be accepted with two levels missing, and
        // the end of the test checks that they were not created.
        const QString dir = home.filePath(u"new/sub"_s);
        const QString port_message = u"enter a number from 1 to 65535."_s;
        QTest::addRow("port with a letter")
            << dir << u"HTTPS"_s << u"127.0.0.1"_s << u"99x"_s << u"proxy_server_port"_s << u"993"_s
            << u"Port: \"99x\" is not a port; "_s + port_message;
        // This row and the next probe both ends of the range: 0 and 65536 are refused, and their
        // fixes 1 and 65535 are the nearest values that must be accepted.
        QTest::addRow("port 0") << dir << u"SOCKS5"_s << u"127.0.0.1"_s << u"0"_s
                                << u"proxy_server_port"_s << u"1"_s << port_message;
        QTest::addRow("port 65536") << dir << u"SOCKS4"_s << u"127.0.0.1"_s << u"65536"_s
                                    << u"proxy_server_port"_s << u"65535"_s << port_message;
        // The leading blank is refused, not trimmed away; the fix differs from the typed text by
        // that blank alone.
        QTest::addRow("port with a space") << dir << u"HTTPS"_s << u"127.0.0.1"_s << u" 80"_s
                                           << u"proxy_server_port"_s << u"80"_s << port_message;
        // An empty port is refused only because a proxy type is chosen. With "None" it is saved as
        // it is, as the untouched form shows.
        QTest::addRow("port empty") << dir << u"HTTPS"_s << u"127.0.0.1"_s << u""_s
                                    << u"proxy_server_port"_s << u"8080"_s << port_message;
        QTest::addRow("server with a space")
            << dir << u"HTTPS"_s << u"proxy .lan"_s << u"3128"_s << u"proxy_server_addr"_s
            << u"proxy.lan"_s << u"Server: \"proxy .lan\" holds a space"_s;
        QTest::addRow("type without a server")
            << dir << u"SOCKS5"_s << u""_s << u"1080"_s << u"proxy_server_addr"_s << u"10.0.0.1"_s
            << u"Server: a proxy of type SOCKS5 needs a server. Enter one, or choose \"None\"."_s;
        const QString file = home.filePath(u"a_file"_s);
        // With type "None", server and port are not checked. "x y" and "x" would be refused under
        // another type, but here the message is about the folder, and once that is fixed the Save
        // goes through with both texts in place.
        QTest::addRow("directory under a file")
            << file + u"/videos"_s << u"None"_s << u"x y"_s << u"x"_s << u"save_downloads_edit"_s
            << dir
            << u"Save downloads to: the folder \""_s + file + u"/videos\" cannot be created"_s;
#ifdef Q_OS_LINUX
        // Not even the administrator can add a file there.
        QTest::addRow("directory not writable")
            << u"/proc/kestrune"_s << u"None"_s << u""_s << u""_s << u"save_downloads_edit"_s << dir
            << u"Save downloads to: the folder \"/proc/kestrune\" cannot be created or written to."_s;
#endif
    }

    void refused_field() {
        QFETCH(QString, directory);
        QFETCH(QString, type);
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, field);
        QFETCH(QString, fix);
        QFETCH(QString, message);
        // A plain file under this name makes any folder path below it impossible to create, which
        // the "directory under a file" row needs. The other rows do not use it.
        QFile in_the_way(home.filePath(u"a_file"_s));
        QVERIFY(in_the_way.open(QIODevice::WriteOnly));
        in_the_way.close();
        const QByteArray bytes = read_all(config_file());
        // This is a copy, so it still holds the old values when it is compared with the store
        // after the refused Save.
        const SettingsRecord record = SettingsManager::instance().settings();

        SettingsDialog dialog;
        QSignalSpy saved(&dialog, &SettingsDialog::settingsSaved);
        dialog.show();
        Ui_Settings &ui = *dialog.ui;
        ui.save_downloads_edit->setText(directory);
        ui.proxy_server_type->setCurrentText(type);
        ui.proxy_server_addr->setText(server);
        ui.proxy_server_port->setText(port);
        auto *at_fault = dialog.findChild<QLineEdit *>(field);
        QVERIFY(at_fault);
        // click() does not move the focus. Putting it on the button first means the later focus
        // check passes only if the dialog itself moved the focus to the field.
        ui.save_button->setFocus();
        {
            // The watcher is in place before the click because the message appears during it.
            // Comparing with a list of one title also rules out a second message, and the inner
            // scope ends the watcher before the next Save.
            DialogWatcher watcher;
            ui.save_button->click();
            QCOMPARE(watcher.titles, QStringList{u"Settings error"_s});
            QVERIFY2(watcher.texts.constFirst().contains(message),
                     qPrintable(watcher.texts.constFirst()));
        }
        // focusWidget() names the focus child of the dialog even when its window is not active, so
        // the check does not depend on the window manager.
        QCOMPARE(dialog.focusWidget(), at_fault);
        // The whole text is selected, so typing replaces the refused value. For an empty field
        // both sides are empty.
        QCOMPARE(at_fault->selectedText(), at_fault->text());
        QVERIFY(dialog.isVisible());
        // A refused Save must leave no trace in three places: no signal, no change in the file and
        // none in the store.
        QCOMPARE(saved.count(), 0);
        QCOMPARE(read_all(config_file()), bytes);
        QVERIFY(SettingsManager::instance().settings() == record);

        // Only the field at fault changes. The signal count of 1 below shows that the remaining
        // input was acceptable and that the refused attempt did not block a later one.
        at_fault->setText(fix);
        ui.save_button->click();
        QCOMPARE(saved.count(), 1);
        const SettingsRecord &stored = SettingsManager::instance().settings();
        // The record key is chosen by the widget at fault. The stored text must equal the fix
        // exactly, so nothing is rewritten on the way.
        QCOMPARE(
            kestrune::record_text(stored, at_fault == ui.save_downloads_edit ? "download_directory"
                                          : at_fault == ui.proxy_server_addr ? "proxy_server_addr"
                                                                             : "proxy_server_port"),
            std::optional(fix));
        QCOMPARE(read_all(config_file()), kestrune::settings_to_text(stored));
        // Checking the folder creates nothing.
        QVERIFY(!QFileInfo::exists(home.filePath(u"new"_s)));
    }

    void saved_record_reopens_identically_data() {
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<QString>("proxyType");
        QTest::addColumn<QString>("directory");
        // Quotes, a backslash and a non-ASCII letter must survive the escaping in the file and the
        // reading back.
        QTest::addRow("video, no proxy, texts kept")
            << false << u"None"_s << home.filePath(u"Vidéos \"new\"\\x"_s);
        // The blanks at both ends of the path must be kept.
        QTest::addRow("audio only through SOCKS5") << true << u"SOCKS5"_s << u" /tmp/dl "_s;
        // An empty directory is a stored value and comes back empty. Only a missing key is
        // replaced by the default folder, as other tests here show.
        QTest::addRow("HTTPS, empty directory") << false << u"HTTPS"_s << QString();
    }

    void saved_record_reopens_identically() {
        QFETCH(bool, audioOnly);
        QFETCH(QString, proxyType);
        QFETCH(QString, directory);
        QVariantMap before;
        {
            // The dialog lives in its own scope, so it is gone before the form is opened again,
            // and only the snapshot and the stored record carry over.
            SettingsDialog dialog;
            Ui_Settings &ui = *dialog.ui;
            ui.save_downloads_edit->setText(directory);
            ui.pref_vid_format_dropdown->setCurrentText(u"mkv"_s);
            ui.pref_vid_quality_dropdown->setCurrentText(u"Best available"_s);
            ui.pref_aud_format_dropdown->setCurrentText(u"ogg / oga [Vorbis]"_s);
            ui.pref_aud_quality_dropdown->setCurrentText(u"Best available"_s);
            ui.proxy_server_type->setCurrentText(proxyType);
            // Server and port are filled in for each row, "None" included. Disabled fields still
            // take text from code, and that text has to be saved and shown again as well.
            ui.proxy_server_addr->setText(u"127.0.0.1"_s);
            ui.proxy_server_port->setText(u"1080"_s);
            if (audioOnly)
                ui.check_audio_only->click();
            ui.save_button->click();
            // Taken after the Save, so a change that Save itself made to the form would be part of
            // the expected state.
            before = snapshot(dialog);
        }
        // All reads through this reference come before the store is reset further down, since the
        // record it refers to may not outlive that store.
        const SettingsRecord &saved = SettingsManager::instance().settings();
        // The port has to be written as a JSON string. A number such as 8080 shows up as an empty
        // field when the form opens, as stored_record_at_show_time checks.
        QVERIFY(saved["proxy_server_port"].is_string());
        QVERIFY(saved["audio_only"].is_boolean());
        QCOMPARE(kestrune::record_text(saved, "preferred_audio_format"),
                 std::optional(u"ogg / oga [Vorbis]"_s));

        // Reopened from the store of this run, then from the file at a new start.
        QCOMPARE(snapshot(SettingsDialog()), before);
        SettingsManager::reset_instance_for_tests();
        QCOMPARE(snapshot(SettingsDialog()), before);
        // Equal snapshots would not notice a dialog that changed the path in the same way each
        // time, so the text is also compared with the input.
        QCOMPARE(before[u"save_downloads_edit"_s].toString(), directory);
    }

    // Each row overlays `patch` on the default record, then takes out the `removed` keys. The
    // remaining columns hold what the form must show for the result.
    void stored_record_at_show_time_data() {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("videoFormat");
        QTest::addColumn<QString>("audioFormat");
        QTest::addColumn<QString>("proxyType");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("audioOnly");
        const QString dflt = QDir::toNativeSeparators(default_directory());
        QTest::addRow("SOCKS5 enables server and port")
            << QByteArray(R"({"proxy_server_type": "SOCKS5", "proxy_server_port": "1080"})")
            << QStringList() << dflt << u"mp4"_s << u"mp3"_s << u"SOCKS5"_s << u"1080"_s << false;
        // Choosing no proxy disables the port field but does not clear it, so the text is still
        // there when a proxy is chosen again.
        QTest::addRow("None keeps texts in disabled fields")
            << QByteArray(R"({"proxy_server_type": "None", "proxy_server_port": "3128"})")
            << QStringList() << dflt << u"mp4"_s << u"mp3"_s << u"None"_s << u"3128"_s << false;
        QTest::addRow("audio only swaps the dropdowns")
            << QByteArray(R"({"audio_only": true, "preferred_audio_format": "flac"})")
            << QStringList() << dflt << u"mp4"_s << u"flac"_s << u"None"_s << QString() << true;
        // Matching is case-sensitive. "MP4" is not the item "mp4", so the first item "Any" is
        // shown, and "socks5" falls back to "None", which also disables the proxy fields.
        QTest::addRow("other letter case matches no item")
            << QByteArray(R"({"preferred_video_format": "MP4", "proxy_server_type": "socks5"})")
            << QStringList() << dflt << u"Any"_s << u"mp3"_s << u"None"_s << QString() << false;
        QTest::addRow("no download directory: the default")
            << QByteArray("{}") << QStringList{u"download_directory"_s} << dflt << u"mp4"_s
            << u"mp3"_s << u"None"_s << QString() << false;
        // A missing key does not bring back the default record's value: the audio format falls to
        // "Any", the first item, and not to "mp3". The download directory in the row above is
        // different and does get its default.
        QTest::addRow("keys missing")
            << QByteArray("{}")
            << QStringList{u"preferred_audio_format"_s, u"proxy_server_type"_s,
                           u"proxy_server_port"_s, u"audio_only"_s}
            << dflt << u"mp4"_s << u"Any"_s << u"None"_s << QString() << false;
        // A value of the wrong type is not converted. The directory 7 gives an empty field and not
        // the default folder, because the key is there; ["mp4"] and null select the first item;
        // the string "true" leaves the check box off.
        QTest::addRow("values of other JSON types")
            << QByteArray(R"({"download_directory": 7, "preferred_video_format": ["mp4"],
                              "proxy_server_type": null, "proxy_server_port": 8080,
                              "audio_only": "true"})")
            << QStringList() << QString() << u"Any"_s << u"mp3"_s << u"None"_s << QString()
            << false;
        // The numeric port is shown as empty even though the field is enabled, and the number 1 is
        // not taken as true for audio_only.
        QTest::addRow("port as number with a proxy")
            << QByteArray(R"({"proxy_server_type": "HTTPS", "proxy_server_port": 8080,
                              "audio_only": 1})")
            << QStringList() << dflt << u"mp4"_s << u"mp3"_s << u"HTTPS"_s << QString() << false;
    }

    void stored_record_at_show_time() {
        QFETCH(QByteArray, patch);
        QFETCH(QStringList, removed);
        QFETCH(QString, directory);
        QFETCH(QString, videoFormat);
        QFETCH(QString, audioFormat);
        QFETCH(QString, proxyType);
        QFETCH(QString, port);
        QFETCH(bool, audioOnly);

        SettingsRecord record = default_record();
        // update() replaces whole values key by key. A null in the patch stays in the record as
        // null, which is a different case from a missing key; the loop below makes the missing
        // ones.
        record.update(SettingsRecord::parse(patch.toStdString()));
        for (const QString &key : removed)
            record.erase(key.toStdString());
        start_with(record);

        SettingsDialog dialog;
        dialog.show();
        // Waiting until the window is exposed makes sure that work done while the form is being
        // shown has finished before the checks.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, 20000));
        const Ui_Settings &ui = *dialog.ui;
        QCOMPARE(ui.save_downloads_edit->text(), directory);
        QCOMPARE(ui.pref_vid_format_dropdown->currentText(), videoFormat);
        QCOMPARE(ui.pref_aud_format_dropdown->currentText(), audioFormat);
        QCOMPARE(ui.proxy_server_type->currentText(), proxyType);
        QCOMPARE(ui.proxy_server_port->text(), port);
        QCOMPARE(ui.check_audio_only->isChecked(), audioOnly);

        // The expected state follows the type that is shown, not the stored one: "socks5" is shown
        // as "None", so its fields must be disabled.
        const bool proxy = proxyType != u"None"_s;
        QCOMPARE(ui.proxy_server_addr->isEnabled(), proxy);
        QCOMPARE(ui.proxy_server_port->isEnabled(), proxy);
        QCOMPARE(ui.pref_vid_format_dropdown->isEnabled(), !audioOnly);
        QCOMPARE(ui.pref_vid_quality_dropdown->isEnabled(), !audioOnly);
        QCOMPARE(ui.pref_aud_format_dropdown->isEnabled(), audioOnly);
        QCOMPARE(ui.pref_aud_quality_dropdown->isEnabled(), audioOnly);
        // Nothing is written by showing the form.
        QCOMPARE(read_all(config_file()), kestrune::settings_to_text(record));
    }

    void missing_directory_is_saved_as_the_default() {
        SettingsRecord record = default_record();
        record.erase("download_directory");
        // The form has no field for this key. Save builds the record from the form, so the key
        // must not come back in the file.
        record["extra"] = "dropped on save";
        start_with(record);
        SettingsDialog dialog;
        dialog.ui->save_button->click();
        // If the text cannot be parsed, the empty fallback record makes the size check below fail
        // instead of leaving an empty optional to be read.
        const SettingsRecord saved = kestrune::settings_from_text(read_all(config_file()), nullptr)
                                         .value_or(SettingsRecord());
        // The nine keys are those in the byte-exact test above. A surviving "extra" would make it
        // ten.
        QCOMPARE(int(saved.size()), 9);
        // The restored directory must stand first, in its usual place, and not be appended behind
        // the keys that were still there.
        QVERIFY(saved.begin().key() == "download_directory");
        QCOMPARE(kestrune::record_text(saved, "download_directory"),
                 std::optional(QDir::toNativeSeparators(default_directory())));
    }

    void toggles_follow_the_controls() {
        SettingsDialog dialog;
        Ui_Settings &ui = *dialog.ui;
        // The audio states are negated so that one list describes the whole form: four times true
        // is the video form, four times false the audio-only form, and a mix means the two pairs
        // are out of step.
        const auto video_enabled = [&] {
            return QList<bool>{ui.pref_vid_format_dropdown->isEnabled(),
                               ui.pref_vid_quality_dropdown->isEnabled(),
                               !ui.pref_aud_format_dropdown->isEnabled(),
                               !ui.pref_aud_quality_dropdown->isEnabled()};
        };
        ui.check_audio_only->click();
        QCOMPARE(video_enabled(), QList<bool>(4, false));
        ui.check_audio_only->click();
        QCOMPARE(video_enabled(), QList<bool>(4, true));
        // Turning audio-only on and off again must not lose the chosen format.
        QCOMPARE(ui.pref_vid_format_dropdown->currentText(), u"mp4"_s);

        ui.proxy_server_addr->setText(u"127.0.0.1"_s);
        // The sequence goes from "None" to a type, back to "None", and from one type straight to
        // another, so both the change and the unchanged case are covered.
        for (const QString &type : {u"HTTPS"_s, u"None"_s, u"SOCKS4"_s, u"SOCKS5"_s, u"None"_s}) {
            ui.proxy_server_type->setCurrentText(type);
            QCOMPARE(ui.proxy_server_addr->isEnabled(), type != u"None"_s);
            QCOMPARE(ui.proxy_server_port->isEnabled(), type != u"None"_s);
            QCOMPARE(ui.proxy_server_addr->text(), u"127.0.0.1"_s);
        }
        // An explicit index is read from the item, not from the current text.
        dialog.toggle_proxy_fields(3);
        // The dropdown still shows "None" here. Index 3 is "SOCKS5", so the fields become enabled
        // against the visible choice.
        QVERIFY(ui.proxy_server_addr->isEnabled());
        // Without an argument the current item counts, which is "None", and the fields are
        // disabled again.
        dialog.toggle_proxy_fields();
        QVERIFY(!ui.proxy_server_addr->isEnabled());
    }

    void browse_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        // A cancelled chooser returns a null string, which must leave the typed text alone instead
        // of clearing the field.
        QTest::addRow("cancelled") << QString() << u"/kept/as typed"_s;
        QTest::addRow("chosen") << u"/srv/média/new dir"_s << u"/srv/média/new dir"_s;
    }

    void browse() {
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        // The chooser is a static member shared by all dialogs, so the real one is kept here and
        // put back after the click.
        const SettingsDialog::DirectoryChooser real = SettingsDialog::directory_chooser;
        QWidget *parent = nullptr;
        // The starting values differ from the expected ones, so a chooser that was not called, or
        // was called without one of the arguments, makes the checks below fail.
        QString caption, start = u"unset"_s;
        QFileDialog::Options options = QFileDialog::DontResolveSymlinks;
        // The replacement answers at once instead of opening a dialog. It captures local variables
        // by reference, so it must not stay installed after this function ends.
        SettingsDialog::directory_chooser = [&](QWidget *p, const QString &c, const QString &d,
                                                QFileDialog::Options o) {
            parent = p;
            caption = c;
            start = d;
            options = o;
            return chosen;
        };
        SettingsDialog dialog;
        dialog.ui->save_downloads_edit->setText(u"/kept/as typed"_s);
        dialog.ui->browse_btn->click();
        // The real chooser is restored before the first check, because a failing QCOMPARE returns
        // from the function at once.
        SettingsDialog::directory_chooser = real;

        QCOMPARE(parent, &dialog);
        QCOMPARE(caption, u"Select Directory"_s);
        QCOMPARE(start, u"/kept/as typed"_s);
        QCOMPARE(options, QFileDialog::Options());
        QCOMPARE(dialog.ui->save_downloads_edit->text(), shown);
        // Browsing changes the field only; the choice is not stored before Save.
        QVERIFY(SettingsManager::instance().settings() == default_record());
    }

    void closing_saves_nothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::addRow("close button") << false;
        QTest::addRow("escape") << true;
    }

    void closing_saves_nothing() {
        QFETCH(bool, escape);
        const SettingsRecord record = SettingsManager::instance().settings();
        const QByteArray bytes = read_all(config_file());
        SettingsDialog dialog;
        // Queued first because exec() blocks until the dialog closes. The edits touch a check box,
        // a dropdown and a text field, so a Save on closing would show up in the record.
        on_next_modal<SettingsDialog>([escape](SettingsDialog *shown) {
            shown->ui->check_audio_only->click();
            shown->ui->proxy_server_type->setCurrentText(u"SOCKS5"_s);
            shown->ui->save_downloads_edit->setText(u"/elsewhere"_s);
            if (escape)
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                shown->ui->close_button->click();
        });
        // The close button and Escape must give the same result, so a caller cannot mistake either
        // for acceptance.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(SettingsManager::instance().settings() == record);
        QCOMPARE(read_all(config_file()), bytes);
    }

    void unwritable_file_is_reported_and_keeps_its_bytes() {
#ifndef Q_OS_UNIX
        QSKIP("Needs a file size limit to make the write fail");
#else
        const QByteArray bytes = read_all(config_file());
        SettingsDialog dialog;
        dialog.show();
        dialog.ui->proxy_server_addr->setText(u"127.0.0.1"_s);

        QString title, text;
        bool settings_still_open = false;
        // With a limit of 0 bytes the Save cannot write its data. The text was typed beforehand,
        // so the write is the only step left to fail.
        FileSizeCap cap{0};
        // Without an active limit the Save would succeed and no message would open, so the test
        // stops here instead of reporting a misleading failure later.
        QVERIFY(cap.active());
        // The limit is lifted first, because by the time the message is shown the write has
        // already failed. Clicking OK ends the message's event loop, which lets the click on Save
        // return.
        on_next_modal<CustomDialog>([&](CustomDialog *message) {
            cap.lift();
            title = message->windowTitle();
            text = message->findChild<QLabel *>()->text();
            settings_still_open = dialog.isVisible();
            message->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        dialog.ui->save_button->click();
        // Lifts the limit also when no message opened and the lambda above did not run.
        cap.lift();

        QCOMPARE(title, u"Settings error"_s);
        const QString path = QDir::toNativeSeparators(config_file());
        QVERIFY2(text.startsWith(u"The settings could not be saved to "_s + path + u": "_s),
                 qPrintable(text));
        // The fixed words around the path take 37 characters, so more than 40 means at least four
        // more follow the colon: the message has to give a reason.
        QVERIFY2(text.size() > path.size() + 40, qPrintable(text));
        QVERIFY(settings_still_open);
        QVERIFY(dialog.isVisible());
        // A write that emptied the file before failing would lose the old settings and show up
        // here.
        QCOMPARE(read_all(config_file()), bytes);
        // A file left behind by the failed write, such as a temporary one, would appear as a
        // second entry.
        QCOMPARE(QDir(QFileInfo(config_file()).absolutePath()).entryList(QDir::Files),
                 QStringList{u"user_settings.json"_s});
        // The new record is in use for this run all the same.
        QCOMPARE(kestrune::record_text(SettingsManager::instance().settings(), "proxy_server_addr"),
                 std::optional(u"127.0.0.1"_s));
#endif
    }

    // Download workers copy the record when they are constructed; a Save
    // replaces the store's record and leaves such a copy as it was.
    void record_taken_before_save_keeps_old_values() {
        // Declared as a value on purpose: a reference could follow the store and show the new
        // record after the Save.
        const SettingsRecord taken = SettingsManager::instance().settings();
        SettingsDialog dialog;
        dialog.ui->check_audio_only->click();
        dialog.ui->save_button->click();
        QVERIFY(kestrune::record_flag(SettingsManager::instance().settings(), "audio_only"));
        QVERIFY(!kestrune::record_flag(taken, "audio_only"));
        QVERIFY(taken == default_record());
    }

    // A worker takes its settings when it is created: one created before a
    // Save downloads with the old record however long it waits for a permit,
    // one created after uses the new one.
    void download_after_save_uses_the_new_record() {
        MainWindow window;
        // Neither worker is started. The test looks only at the settings each one took when it was
        // constructed, before and after the Save.
        DownloadThread before(u"https://127.0.0.1/v"_s, u"Title"_s);
        SettingsDialog dialog;
        dialog.ui->check_audio_only->click();
        dialog.ui->proxy_server_type->setCurrentText(u"SOCKS5"_s);
        dialog.ui->proxy_server_addr->setText(u"127.0.0.1"_s);
        dialog.ui->proxy_server_port->setText(u"1080"_s);
        dialog.ui->save_button->click();
        DownloadThread after(u"https://127.0.0.1/v"_s, u"Title"_s);

        const auto old_options = kestrune::engine_options(before.user_settings, u"x"_s);
        const auto new_options = kestrune::engine_options(after.user_settings, u"x"_s);
        // The worker made before the Save still has the default record: merging to mp4, no
        // postprocessing and no proxy.
        QCOMPARE(old_options.merge_output_format, std::optional<QString>(u"mp4"_s));
        QVERIFY(old_options.postprocessors.empty());
        QVERIFY(!old_options.proxy);
        // Turning on audio-only adds one postprocessing step. The proxy address is put together
        // from the three fields as type, "://", server, ":" and port.
        QCOMPARE(new_options.postprocessors.size(), std::size_t(1));
        QCOMPARE(new_options.proxy, std::optional<QString>(u"SOCKS5://127.0.0.1:1080"_s));
    }

    void settings_action_opens_a_fresh_dialog_each_time() {
        MainWindow window;
        window.reinit_model();
        window.show();
        // A window shortcut fires only while its window is active, so merely being visible is not
        // enough for the key press below.
        QVERIFY(QTest::qWaitForWindowActive(&window, 20000));

        // First opening, by the shortcut: edit and save, then close.
        bool parentless = false;
        Qt::WindowModality modality = Qt::NonModal;
        on_next_modal<SettingsDialog>([&](SettingsDialog *dialog) {
            parentless = dialog->parent() == nullptr;
            modality = dialog->windowModality();
            dialog->ui->proxy_server_type->setCurrentText(u"HTTPS"_s);
            dialog->ui->proxy_server_addr->setText(u"127.0.0.1"_s);
            dialog->ui->proxy_server_port->setText(u"3128"_s);
            dialog->ui->save_button->click();
            // This edit comes after the Save and is dropped by closing. It is what tells a fresh
            // dialog from a reused one at the second opening.
            dialog->ui->proxy_server_addr->setText(u"unsaved"_s);
            dialog->ui->close_button->click();
        });
        // The key press returns only after the queued lambda has closed the dialog, so the
        // captured values are ready on the next line.
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(parentless);
        QCOMPARE(window.statusBar()->currentMessage(), u"Settings saved."_s);
        QCOMPARE(modality, Qt::ApplicationModal);

        // Second opening, from the menu: the saved record, not the last edit.
        QString addr;
        bool enabled = false;
        on_next_modal<SettingsDialog>([&](SettingsDialog *dialog) {
            addr = dialog->ui->proxy_server_addr->text();
            // HTTPS was saved in the first round, so the server field must already be enabled when
            // the form opens.
            enabled = dialog->ui->proxy_server_addr->isEnabled();
            dialog->close();
        });
        window.findChild<QAction *>(u"actionSettings"_s)->trigger();
        // "unsaved" here would mean that the closed dialog, or its last edit, was still in use.
        QCOMPARE(addr, u"127.0.0.1"_s);
        QVERIFY(enabled);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Creates the QApplication that widgets need and runs the test slots. The .moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
