/*
 * Checks the settings from their JSON text form up to the store that loads and saves them. Each
 * test starts without a configuration directory inside one shared temporary home, puts there what
 * the case needs, and only then asks for the SettingsManager instance, because the file is read
 * when the instance is first made. The checks then compare the record in memory with the raw bytes
 * on disk. Much of the file is about what must survive: an unusable file, the old bytes after a
 * failed write, and the order and types of hand-edited entries.
 */
#include "classes/settings_manager.h"
#include "classes/settings_text.h"
#include "support/file_size_cap.h"
#include "support/settings_records.h"
#include "support/temporary_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so a comparison with
// empty content does not prove that the file exists.
QByteArray read_all(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent directories too, so a test can write the settings file before the store has
// ever run. It returns void because QVERIFY leaves the function with a plain return.
void write_all(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    // The expected location is spelled out here and not taken from the store, so that the
    // first-start test can compare the store's own answer with it.
    QString config_dir() const { return home.filePath(u"config/kestrune"_s); }
    QString config_file() const { return config_dir() + u"/user_settings.json"_s; }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(home.isValid());
        // This has to come before the first SettingsManager::instance(), since the store settles
        // its paths and reads its file when it is made.
        use_temporary_home(home);
    }

    // Runs before every test and every data row. Both steps are needed: a surviving instance would
    // keep the previous record in memory, and a surviving directory would turn a first start into
    // a later one.
    void init() {
        SettingsManager::reset_instance_for_tests();
        QDir(home.filePath(u"config"_s)).removeRecursively();
    }

    void writes_the_fixed_text_form_data() {
        QTest::addColumn<QByteArray>("directory"); // UTF-8
        QTest::addColumn<QByteArray>("expected");  // as it appears between the quotes

        QTest::addRow("windows path") << QByteArray("C:\\Users\\user\\Downloads")
                                      << QByteArray("C:\\\\Users\\\\user\\\\Downloads");
        // The bytes C3 A9 are U+00E9, and everything outside ASCII is written as an escape with
        // lower-case hex digits.
        QTest::addRow("accent") << QByteArray("D:\\Vid\xc3\xa9os")
                                << QByteArray("D:\\\\Vid\\u00e9os");
        // F0 9F 8E AC is U+1F3AC, beyond what four hex digits can hold. Less 0x10000 it is 0xF3AC,
        // whose upper ten bits give D83C and whose lower ten give DFAC.
        QTest::addRow("emoji as surrogates")
            << QByteArray("/v/\xf0\x9f\x8e\xac") << QByteArray("/v/\\ud83c\\udfac");
        QTest::addRow("quotes and solidus")
            << QByteArray("/a \"b\"/c") << QByteArray("/a \\\"b\\\"/c");
        QTest::addRow("named controls")
            << QByteArray("\n\r\t\b\f") << QByteArray("\\n\\r\\t\\b\\f");
        // DEL is escaped as well, although JSON would allow it to stand as it is.
        QTest::addRow("other controls and DEL")
            << QByteArray("\x01\x1f\x7f", 3) << QByteArray("\\u0001\\u001f\\u007f");
        QTest::addRow("begins with U+FEFF")
            << QByteArray("\xef\xbb\xbf/v") << QByteArray("\\ufeff/v");
    }

    void writes_the_fixed_text_form() {
        QFETCH(QByteArray, directory);
        QFETCH(QByteArray, expected);
        // Decoded keeping a leading U+FEFF, which QString::fromUtf8 would drop.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString value = decode(directory);
        const QByteArray text = kestrune::settings_to_text(settings_for(value));
        // The whole text is compared, so key order, the single space after each colon and comma,
        // and the missing final line break are all part of the format.
        QCOMPARE(text, "{\"download_directory\": \"" + expected +
                           "\", \"preferred_video_format\": \"mp4\", \"preferred_audio_format\": "
                           "\"mp3\", \"preferred_video_quality\": \"1080p\", "
                           "\"preferred_audio_quality\": \"best\", \"proxy_server_type\": \"\", "
                           "\"proxy_server_addr\": \"\", \"proxy_server_port\": \"\", "
                           "\"audio_only\": false}");
        // What is written reads back as the same record.
        const auto back = kestrune::settings_from_text(text, nullptr);
        QVERIFY(back);
        QCOMPARE(kestrune::record_text(*back, "download_directory"), value);
    }

    // Spacing is normalised on writing, but "zeta" stays ahead of "alpha" and no value changes its
    // type. The typed readers do not convert: the string "yes" is not a true flag, and the number
    // 1 gives no text.
    void keeps_order_and_types_of_a_hand_edited_file() {
        const QByteArray text =
            "{ \"zeta\" : 1, \"alpha\": [true, null], \"audio_only\": \"yes\" }";
        const auto record = kestrune::settings_from_text(text, nullptr);
        QVERIFY(record);
        QCOMPARE(kestrune::settings_to_text(*record),
                 QByteArray("{\"zeta\": 1, \"alpha\": [true, null], \"audio_only\": \"yes\"}"));
        QVERIFY(!kestrune::record_flag(*record, "audio_only"));
        QVERIFY(!kestrune::record_text(*record, "zeta"));
    }

    // The platform is an argument, so both rule sets are tested on whatever system runs the test.
    // On Windows the profile wins over the home directory, which only serves when the profile is
    // empty; either way the result has backslashes.
    void default_download_directory_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::addRow("windows") << true << u"C:\\Users\\user"_s << u"C:/Users/other"_s
                                 << u"C:\\Users\\user\\Downloads"_s;
        QTest::addRow("windows profile with slashes")
            << true << u"C:/Users/user"_s << u""_s << u"C:\\Users\\user\\Downloads"_s;
        QTest::addRow("windows without profile")
            << true << u""_s << u"C:/Users/user"_s << u"C:\\Users\\user\\Downloads"_s;
        QTest::addRow("linux ignores the profile")
            << false << u"C:\\Users\\user"_s << u"/home/ann"_s << u"/home/ann/Downloads"_s;
    }

    void default_download_directory() {
        QFETCH(bool, windows);
        QFETCH(QString, profile);
        // This local hides the fixture's temporary directory of the same name for the rest of the
        // function.
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QCOMPARE(kestrune::default_download_directory(windows, profile, home), expected);
    }

    void first_start_creates_directory_and_exact_file() {
        SettingsManager &store = SettingsManager::instance();
        QCOMPARE(store.config_directory(), config_dir());
        QCOMPARE(store.config_file_path(), config_file());
        const QByteArray expected =
            kestrune::settings_to_text(settings_for(home.path() + u"/Downloads"_s));
        QCOMPARE(read_all(config_file()), expected);
        QVERIFY(!expected.endsWith('\n'));
        QVERIFY(store.settings() == settings_for(home.path() + u"/Downloads"_s));
        // The default names a Downloads directory, but starting up must not create it.
        QVERIFY(!QFileInfo::exists(home.filePath(u"Downloads"_s)));
    }

    void later_start_reads_without_rewriting() {
        const QByteArray text = "{\"audio_only\": true, \"extra\": \"kept\"}";
        write_all(config_file(), text);
        const QDateTime before = QFileInfo(config_file()).lastModified();
        // Lets the clock move on, so that a rewrite during start-up would show as a different
        // modification time even if the bytes were the same.
        QThread::msleep(20);

        SettingsManager &store = SettingsManager::instance();
        QVERIFY(kestrune::record_flag(store.settings(), "audio_only"));
        QCOMPARE(kestrune::record_text(store.settings(), "extra"), u"kept"_s);
        // Keys absent from the file are not filled in with defaults on loading.
        QVERIFY(!store.settings().contains("download_directory"));
        QCOMPARE(read_all(config_file()), text);
        QCOMPARE(QFileInfo(config_file()).lastModified(), before);

        // Asking again reads nothing: a hand edit now goes unseen.
        write_all(config_file(), "{}");
        QCOMPARE(&SettingsManager::instance(), &store);
        QVERIFY(kestrune::record_flag(SettingsManager::instance().settings(), "audio_only"));
    }

    void unusable_file_is_kept_and_backed_up_data() {
        QTest::addColumn<QByteArray>("content");
        // The four rows fail at different points: JSON that breaks off, valid JSON of the wrong
        // kind, no text at all, and the byte FF, which cannot occur in UTF-8.
        QTest::addRow("not json") << QByteArray("{\"audio_only\": tru");
        QTest::addRow("not an object") << QByteArray("[1, 2]");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("bad utf-8") << QByteArray("{\"a\": \"\xff\"}");
    }

    // Loading falls back to defaults in memory and leaves the file alone. Only the first save
    // moves the old bytes to ".bak" and puts the new record in their place, so a user can still
    // recover a damaged file after a start.
    void unusable_file_is_kept_and_backed_up() {
        QFETCH(QByteArray, content);
        write_all(config_file(), content);

        SettingsManager &store = SettingsManager::instance();
        QVERIFY(store.settings() == store.load_default_settings());
        QCOMPARE(read_all(config_file()), content);

        SettingsRecord saved = store.settings();
        // The change makes the saved record differ from the defaults, so the last check cannot
        // pass on a file that merely holds those.
        saved["audio_only"] = true;
        QVERIFY(store.save_settings_to_file(saved));
        QCOMPARE(read_all(config_file() + u".bak"_s), content);
        QCOMPARE(read_all(config_file()), kestrune::settings_to_text(saved));
    }

    // Whatever sits at the settings path, start-up neither hangs nor copies
    // it into memory without bound: what is no usable settings file is
    // refused, kept as it is, and moved or copied to ".bak" by the first Save.
    // A hang would show as the test's timeout.
    void hostile_file_is_refused_and_kept_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("usable");
        QTest::addRow("fifo") << u"fifo"_s << false;
        QTest::addRow("directory") << u"directory"_s << false;
        QTest::addRow("device") << u"device"_s << false;
        // This row and the 100,000 levels are well-formed JSON, so they are refused for size and
        // depth and not for their syntax. The "bound" row sits exactly on the nesting limit and
        // must still load.
        QTest::addRow("2 MiB of valid JSON") << u"large"_s << false;
        QTest::addRow("nested 100,000 deep") << u"deep"_s << false;
        QTest::addRow("nested as deep as allowed") << u"bound"_s << true;
        QTest::addRow("valid") << u"valid"_s << true;
    }

    void hostile_file_is_refused_and_kept() {
#ifndef Q_OS_UNIX
        QSKIP("FIFOs and device files are Unix things");
#else
        QFETCH(QString, kind);
        QFETCH(bool, usable);
        // The object itself is the first level, so depth - 1 arrays go inside it: nested(3) gives
        // {"a": [[]]}. The depth must be at least 2, or the key would have no value.
        const auto nested = [](int depth) -> QByteArray {
            return "{\"a\": " + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + '}';
        };
        QDir().mkpath(config_dir());
        const QByteArray path = QFile::encodeName(config_file());
        QByteArray content;
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == u"directory") {
            QVERIFY(QDir().mkdir(config_file()));
        } else if (kind == u"device") {
            // The link leads to a device that never reports an end of file, so reading until the
            // end would not finish.
            QVERIFY(QFile::link(u"/dev/zero"_s, config_file()));
        } else {
            if (kind == u"large")
                content = "{\"pad\": \"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
            else if (kind == u"deep")
                content = nested(100'000);
            else if (kind == u"bound")
                content = nested(kestrune::MAX_SETTINGS_NESTING);
            else
                content = kestrune::settings_to_text(settings_for(u"/srv/media"_s, true));
            write_all(config_file(), content);
        }
        // Taken before the store starts. QFileInfo keeps what it has looked up, so asking
        // isSymLink() again after the save still answers for the original entry, which by then has
        // been replaced.
        const QFileInfo before(config_file());
        const QString type = before.isSymLink() ? before.symLinkTarget()
                             : before.isDir()   ? u"dir"_s
                                                : u"other"_s;

        SettingsManager &store = SettingsManager::instance();
        if (usable) {
            QVERIFY(store.settings() == *kestrune::settings_from_text(content, nullptr));
            return;
        }
        QVERIFY(store.settings() == store.load_default_settings());
        QCOMPARE(QFileInfo(config_file()).isDir(), type == u"dir");
        // Content is empty for the FIFO, the directory and the device. Reading those back here
        // would block or never end.
        if (!content.isEmpty())
            QCOMPARE(read_all(config_file()), content);

        QVERIFY(store.save_settings_to_file(store.settings()));
        const QFileInfo backup(config_file() + u".bak"_s);
        // exists() follows a link to its target, so isSymLink() also accepts a backup whose target
        // cannot be reached.
        QVERIFY(backup.exists() || backup.isSymLink());
        // A directory or a link must arrive at ".bak" as what it was, not as a copy of what it
        // leads to.
        if (type == u"dir")
            QVERIFY(backup.isDir());
        else if (before.isSymLink())
            QCOMPARE(backup.symLinkTarget(), type);
        if (!content.isEmpty())
            QCOMPARE(read_all(backup.filePath()), content);
        QCOMPARE(read_all(config_file()), kestrune::settings_to_text(store.settings()));
#endif
    }

    // The file may hold the proxy password: it is readable by its owner
    // alone, even when an earlier version left it readable by everyone, and
    // the directory made for it is its owner's alone.
    void file_and_directory_are_owner_only() {
        const auto owner_only = QFile::ReadOwner | QFile::WriteOwner;
        SettingsManager &store = SettingsManager::instance();
        // On Unix, Qt reports the current user's rights in the User flags beside the Owner flags.
        // They are masked out so that only the owner, group and other bits are compared; the
        // directory also needs the execute bit to be entered.
        QCOMPARE(QFile::permissions(config_dir()) &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 owner_only | QFile::ExeOwner);
        QCOMPARE(QFile::permissions(config_file()) & ~(QFile::ReadUser | QFile::WriteUser),
                 owner_only);

        // Opens the file to group and others, so the next save has to tighten an existing file and
        // not just create a new one correctly.
        QVERIFY(
            QFile::setPermissions(config_file(), owner_only | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(store.save_settings_to_file(store.settings()));
        QCOMPARE(QFile::permissions(config_file()) & ~(QFile::ReadUser | QFile::WriteUser),
                 owner_only);
    }

    // A download worker copies the record; it keeps the nine settings and
    // whatever they hold, but nothing a hand edit put beside them.
    void workers_keep_only_the_settings_in_use() {
        SettingsRecord record = settings_for(u"/srv/media"_s, true);
        SettingsRecord hand_edited = SettingsRecord::object();
        hand_edited["padding"] = std::string(512 * 1024, 'x');
        // The nine settings go in after the padding, so the filter has to pick them out by key and
        // not by position.
        for (const auto &[key, value] : record.items())
            hand_edited[key] = value;
        // A number stands where the program writes a string. It must come through as a number,
        // since the filter chooses keys and does not repair values.
        hand_edited["proxy_server_port"] = 1080;
        hand_edited["nested"] = SettingsRecord::array({SettingsRecord::array()});

        SettingsRecord expected = record;
        expected["proxy_server_port"] = 1080;
        QVERIFY(kestrune::settings_in_use(hand_edited) == expected);
        // Comparing the text as well fixes the order in which the kept settings are written.
        QCOMPARE(kestrune::settings_to_text(kestrune::settings_in_use(hand_edited)),
                 kestrune::settings_to_text(expected));
    }

    void failed_write_keeps_the_old_bytes_data() {
        QTest::addColumn<int>("cap");
        QTest::addRow("nothing fits") << 0;
        // Sixteen bytes let the write begin and then fail partway, unlike a cap of 0, where not
        // even the first byte fits.
        QTest::addRow("cut short") << 16;
    }

    void failed_write_keeps_the_old_bytes() {
#ifndef Q_OS_UNIX
        QSKIP("Needs a file size limit to make the write fail");
#else
        QFETCH(int, cap);
        SettingsManager &store = SettingsManager::instance();
        const QByteArray before = read_all(config_file());
        SettingsRecord changed = store.settings();
        changed["audio_only"] = true;

        QString error;
        // Starts as true, so the check below passes only if the save itself reported failure.
        bool saved = true;
        {
            // The inner block limits the cap's lifetime to the save, before the checks read files
            // and report results.
            FileSizeCap limit{static_cast<rlim_t>(cap)};
            QVERIFY(limit.active());
            saved = store.save_settings_to_file(changed, &error);
        }
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        QCOMPARE(read_all(config_file()), before);
        // The listing would show a ".bak" or a partly written file with an ordinary name left
        // behind by the failed save.
        QCOMPARE(QDir(config_dir()).entryList(QDir::Files), QStringList{u"user_settings.json"_s});
#endif
    }

    void blocked_configuration_directory_starts_with_defaults() {
        // A plain file takes the directory's name, so the directory cannot be created. Start-up
        // must still give defaults, while saving reports an error and leaves the obstacle
        // untouched.
        write_all(home.filePath(u"config/kestrune"_s), "a file in the way");
        SettingsManager &store = SettingsManager::instance();
        QVERIFY(store.settings() == store.load_default_settings());
        QString error;
        QVERIFY(!store.save_settings_to_file(store.settings(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(read_all(home.filePath(u"config/kestrune"_s)), QByteArray("a file in the way"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
