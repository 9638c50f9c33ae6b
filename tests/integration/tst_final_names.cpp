// A finished download never takes the place of a file the program did not
// write. The fake engine writes the finished file under the staging name, as
// the real one does; a file the user saved under the final name meanwhile
// stays as it is, the download waits in the unfinished folder, and the next
// download of the same name (a Retry) takes it from there once the name is
// free, without fetching it again.

#include "fakes/fake_ytdlp.h"
#include "platform/media_engine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = kestrune::DownloadOutcome::Kind;

namespace {

bool write_file(const QString &name, const QByteArray &content) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray read_file(const QString &name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The engine writes the finished file under the name its template gives.
QJsonObject finishing_engine(const QString &ext) {
    return {
        {u"default"_s, QJsonObject{{u"steps"_s, QJsonArray{QJsonObject{{u"write"_s, u"{output}"_s},
                                                                       {u"text"_s, u"downloaded"_s},
                                                                       {u"ext"_s, ext}}}}}}};
}

kestrune::EngineRunOptions options_for(const QString &stem, bool audio) {
    kestrune::EngineRunOptions options;
    options.output_stem = stem;
    if (audio)
        options.postprocessors.push_back({u"FFmpegExtractAudio"_s, u"mp3"_s, {}});
    return options;
}

} // namespace

class TestFinalNames : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeYtDlp> fake;

private Q_SLOTS:
    void initTestCase() { fake = std::make_unique<FakeYtDlp>(); }

    void a_taken_name_is_left_alone_and_the_download_kept_data() {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("ext");
        QTest::addRow("video") << false << u"mp4"_s;
        // An audio download clears what an extraction cut short may have left
        // in the unfinished folder; the kept file is no such leftover.
        QTest::addRow("audio") << true << u"mp3"_s;
    }

    void a_taken_name_is_left_alone_and_the_download_kept() {
        QFETCH(bool, audio);
        QFETCH(QString, ext);
        QTemporaryDir dir;
        const QString stem = dir.filePath(u"My_Video"_s);
        const QString final_name = stem + u'.' + ext;
        QVERIFY(write_file(final_name, "the user's own"));
        fake->set_scenario(finishing_engine(ext));

        kestrune::MediaEngine first(options_for(stem, audio));
        const kestrune::DownloadOutcome taken = first.download(u"https://127.0.0.1/v"_s);
        QCOMPARE(taken.kind, Kind::Failed);
        QVERIFY(taken.name_taken);
        QCOMPARE(taken.reason, u"A different file already has the name My_Video.%1; it was left "
                               u"as it is. \"Keep both\" in the row's menu saves the download "
                               u"beside it under a numbered name."_s.arg(ext));
        QCOMPARE(taken.taken_name, final_name);
        QCOMPARE(read_file(final_name), QByteArray("the user's own"));
        // The finished file waits in the unfinished folder under its staging
        // name, and nothing of it lies beside the user's file.
        const QString staging = kestrune::staging_name(u"My_Video"_s);
        QCOMPARE(QFileInfo(taken.kept_file).fileName(), staging + u'.' + ext);
        QCOMPARE(QFileInfo(taken.kept_file).dir().dirName(),
                 kestrune::UNFINISHED_FOLDER.toString());
        QCOMPARE(read_file(taken.kept_file), QByteArray("downloaded"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"My_Video."_s + ext});

        // A Retry while the name is still taken changes nothing.
        kestrune::MediaEngine retry(options_for(stem, audio));
        const kestrune::DownloadOutcome again = retry.download(u"https://127.0.0.1/v"_s);
        QVERIFY(again.name_taken);
        QCOMPARE(read_file(final_name), QByteArray("the user's own"));
        QCOMPARE(read_file(taken.kept_file), QByteArray("downloaded"));

        // Once the name is free, the kept download takes it, unfetched.
        QVERIFY(QFile::remove(final_name));
        fake->set_scenario(QJsonObject{}); // any call of the engine would now fail
        kestrune::MediaEngine freed(options_for(stem, audio));
        const kestrune::DownloadOutcome named = freed.download(u"https://127.0.0.1/v"_s);
        QVERIFY2(named.kind == Kind::Succeeded, qPrintable(named.reason));
        QVERIFY(fake->calls().isEmpty());
        QCOMPARE(read_file(final_name), QByteArray("downloaded"));
        QCOMPARE(QDir(dir.filePath(kestrune::UNFINISHED_FOLDER.toString()))
                     .entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void keep_both_takes_the_first_free_number_data() {
        QTest::addColumn<QStringList>("user_files");
        QTest::addColumn<QString>("kept_as");
        QTest::addRow("next number") << QStringList{u"My_Video.mp4"_s} << u"My_Video (2)"_s;
        // A number counts as taken when any file of the download would land
        // on a name that is there already, subtitles included.
        QTest::addRow("numbered ones taken")
            << QStringList{u"My_Video.mp4"_s, u"My_Video (2).mp4"_s, u"My_Video (3).en.srt"_s}
            << u"My_Video (4)"_s;
    }

    void keep_both_takes_the_first_free_number() {
        QFETCH(QStringList, user_files);
        QFETCH(QString, kept_as);
        QTemporaryDir dir;
        const QString stem = dir.filePath(u"My_Video"_s);
        for (const QString &name : user_files)
            QVERIFY(write_file(dir.filePath(name), "the user's own"));
        // The engine leaves a video and its subtitles; both wait, then both
        // take the new name.
        fake->set_scenario(QJsonObject{
            {u"default"_s,
             QJsonObject{{u"steps"_s, QJsonArray{QJsonObject{{u"write"_s, u"{output}"_s},
                                                             {u"text"_s, u"downloaded"_s},
                                                             {u"ext"_s, u"mp4"_s}},
                                                 QJsonObject{{u"write"_s, u"{output}"_s},
                                                             {u"text"_s, u"subtitles"_s},
                                                             {u"ext"_s, u"en.srt"_s}}}}}}});
        kestrune::MediaEngine engine(options_for(stem, false));
        QVERIFY(engine.download(u"https://127.0.0.1/v"_s).name_taken);

        const auto numbered = [](const QString &ending, int number) -> QString {
            return u"My_Video (%1)"_s.arg(number) + ending;
        };
        const kestrune::KeptBoth kept = kestrune::keep_both(stem, numbered);
        QVERIFY2(kept.error.isEmpty(), qPrintable(kept.error));
        QCOMPARE(kept.stem, dir.filePath(kept_as));
        QCOMPARE(read_file(kept.stem + u".mp4"_s), QByteArray("downloaded"));
        QCOMPARE(read_file(kept.stem + u".en.srt"_s), QByteArray("subtitles"));
        for (const QString &name : user_files)
            QCOMPARE(read_file(dir.filePath(name)), QByteArray("the user's own"));
        QCOMPARE(QDir(dir.filePath(kestrune::UNFINISHED_FOLDER.toString()))
                     .entryList(QDir::Files | QDir::Hidden),
                 QStringList());
        // Nothing waits any more: a second keep both has nothing to name.
        QVERIFY(kestrune::keep_both(stem, numbered).stem.isEmpty());
    }

    void a_free_name_is_taken_at_once() {
        QTemporaryDir dir;
        const QString stem = dir.filePath(u"Free"_s);
        fake->set_scenario(finishing_engine(u"mp4"_s));
        kestrune::MediaEngine engine(options_for(stem, false));
        const kestrune::DownloadOutcome outcome = engine.download(u"https://127.0.0.1/v"_s);
        QVERIFY2(outcome.kind == Kind::Succeeded, qPrintable(outcome.reason));
        QVERIFY(!outcome.name_taken);
        QCOMPARE(read_file(stem + u".mp4"_s), QByteArray("downloaded"));
    }

    // Subtitles and chapter files beside the video are named like it, never
    // over a file that is there; a download's files stay together, so one
    // taken name keeps them all back until it is free.
    void a_taken_side_file_name_is_left_alone() {
        QTemporaryDir dir;
        const QString stem = dir.filePath(u"Talk"_s);
        QVERIFY(write_file(stem + u".en.srt"_s, "the user's own"));
        QJsonArray steps;
        for (const QString &ext : {u"en.srt"_s, u"mp4"_s, u"de.srt"_s}) {
            steps.append(QJsonObject{{u"write"_s, u"{output}"_s},
                                     {u"text"_s, QString(u"downloaded "_s + ext)},
                                     {u"ext"_s, ext}});
        }
        fake->set_scenario({{u"default"_s, QJsonObject{{u"steps"_s, steps}}}});

        kestrune::MediaEngine first(options_for(stem, false));
        const kestrune::DownloadOutcome taken = first.download(u"https://127.0.0.1/v"_s);
        QVERIFY(taken.name_taken);
        QCOMPARE(taken.taken_name, stem + u".en.srt"_s);
        QCOMPARE(read_file(stem + u".en.srt"_s), QByteArray("the user's own"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Talk.en.srt"_s});

        QVERIFY(QFile::remove(stem + u".en.srt"_s));
        fake->set_scenario(QJsonObject{});
        kestrune::MediaEngine freed(options_for(stem, false));
        const kestrune::DownloadOutcome named = freed.download(u"https://127.0.0.1/v"_s);
        QVERIFY2(named.kind == Kind::Succeeded, qPrintable(named.reason));
        QVERIFY(fake->calls().isEmpty());
        QCOMPARE(read_file(stem + u".en.srt"_s), QByteArray("downloaded en.srt"));
        QCOMPARE(read_file(stem + u".de.srt"_s), QByteArray("downloaded de.srt"));
        QCOMPARE(read_file(stem + u".mp4"_s), QByteArray("downloaded mp4"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{u"Talk.de.srt"_s, u"Talk.en.srt"_s, u"Talk.mp4"_s}));
    }
};

QTEST_GUILESS_MAIN(TestFinalNames)
#include "tst_final_names.moc"
