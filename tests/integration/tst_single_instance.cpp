// One Kestrune per profile: a second start hands its address to the first
// and ends; a lock left by a process that died is taken over; whatever else
// connects to the first process's socket is dropped. The later starts are
// child processes (this program again, or the real one), since a handover
// waits for an answer that only a running event loop gives.

#include "fakes/fake_ytdlp.h"
#include "platform/single_instance.h"
#include "support/temporary_home.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using Role = kestrune::SingleInstance::Role;

namespace {

// The child: claims the profile in KESTRUNE_INSTANCE_PROFILE with the
// address in its arguments, and exits with its role, or, told to "die",
// takes the profile and is killed holding it.
int run_child(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    kestrune::SingleInstance instance(qEnvironmentVariable("KESTRUNE_INSTANCE_PROFILE"));
    const Role role = instance.claim(app.arguments().value(1), std::chrono::seconds(3));
    if (qEnvironmentVariable("KESTRUNE_INSTANCE_CHILD") == u"die")
        std::raise(SIGKILL);
    return int(role);
}

QProcess *start_child(const QString &profile, const QString &how, const QString &address,
                      QObject *parent) {
    auto *child = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KESTRUNE_INSTANCE_CHILD"_s, how);
    environment.insert(u"KESTRUNE_INSTANCE_PROFILE"_s, profile);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {address});
    return child;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_second_start_hands_its_address_over_and_ends_data() {
        QTest::addColumn<QString>("address");
        QTest::addRow("address") << u"https://www.youtube.com/@someone/videos"_s;
        QTest::addRow("none") << QString();
        QTest::addRow("bidirectional marks") << u"https://example.org/ä?\u202Egpj.exe"_s;
    }

    void a_second_start_hands_its_address_over_and_ends() {
        QFETCH(QString, address);
        QTemporaryDir profile;
        kestrune::SingleInstance first(profile.path());
        QCOMPARE(first.claim({}), Role::First);
        QSignalSpy received(&first, &kestrune::SingleInstance::addressReceived);

        QProcess *second = start_child(profile.path(), u"claim"_s, address, this);
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 20'000);
        QCOMPARE(second->exitCode(), int(Role::Handed));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), address);
    }

    // The window takes the profile first and listens once it is on the
    // screen: a later start meanwhile tries again until it is heard.
    void a_start_waits_for_a_first_that_listens_later() {
        QTemporaryDir profile;
        kestrune::SingleInstance first(profile.path());
        QCOMPARE(
            first.claim({}, std::chrono::seconds(10), kestrune::SingleInstance::Listening::Later),
            Role::First);
        QSignalSpy received(&first, &kestrune::SingleInstance::addressReceived);
        QProcess *second = start_child(profile.path(), u"claim"_s, u"abcdefghijk"_s, this);
        QVERIFY(second->waitForStarted());
        // Time for the second to knock once on a socket not there yet; it
        // is heard all the same when it comes later.
        QTest::qWait(300);
        QVERIFY(first.listen());
        QVERIFY(first.listen());
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 20'000);
        QCOMPARE(second->exitCode(), int(Role::Handed));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), u"abcdefghijk"_s);
    }

    void a_lock_left_by_a_dead_process_is_taken_over() {
        QTemporaryDir profile;
        QProcess *dead = start_child(profile.path(), u"die"_s, {}, this);
        QVERIFY(dead->waitForFinished(20'000));
        QCOMPARE(dead->exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(profile.filePath(u"instance.lock"_s)));

        kestrune::SingleInstance next(profile.path());
        QCOMPARE(next.claim({}, std::chrono::seconds(5)), Role::First);
        // It listens in the dead one's place: a later start reaches it.
        QSignalSpy received(&next, &kestrune::SingleInstance::addressReceived);
        QProcess *later = start_child(profile.path(), u"claim"_s, u"abcdefghijk"_s, this);
        QTRY_COMPARE_WITH_TIMEOUT(later->state(), QProcess::NotRunning, 20'000);
        QCOMPARE(later->exitCode(), int(Role::Handed));
        QCOMPARE(received.size(), 1);
    }

    void a_stranger_on_the_socket_is_dropped_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addRow("not a greeting") << QByteArray("GET / HTTP/1.1\r\n\r\n");
        QTest::addRow("endless line") << QByteArray("kestrune-open\n") + QByteArray(64 * 1024, 'a');
        QTest::addRow("silent") << QByteArray();
    }

    void a_stranger_on_the_socket_is_dropped() {
        QFETCH(QByteArray, message);
        QTemporaryDir profile;
        kestrune::SingleInstance first(profile.path());
        QCOMPARE(first.claim({}), Role::First);
        QSignalSpy received(&first, &kestrune::SingleInstance::addressReceived);

        QLocalSocket stranger;
        stranger.connectToServer(first.server_name());
        QVERIFY(stranger.waitForConnected(5'000));
        stranger.write(message);
        stranger.flush();
        if (!message.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 10'000);
        // A later start is heard while the stranger is still there or gone.
        QProcess *second = start_child(profile.path(), u"claim"_s, u"abcdefghijk"_s, this);
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 20'000);
        QCOMPARE(second->exitCode(), int(Role::Handed));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), u"abcdefghijk"_s);
    }

#ifdef KESTRUNE_PROGRAM
    // The program itself: the second start ends at once, and the first lists
    // what it was handed.
    void the_program_lists_the_address_a_second_start_hands_it() {
        QTemporaryDir home;
        use_temporary_home(home);
        FakeYtDlp fake;
        use_temporary_home(home); // the fake points the data folder elsewhere
        QTemporaryDir flags;
        fake.set_scenario(QJsonObject{
            {u"default"_s, QJsonObject{{u"steps"_s, QJsonArray{QJsonObject{
                                                        {u"append"_s, flags.filePath(u"listed"_s)},
                                                        {u"text"_s, u"{address}\n"_s}}}}}}});

        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(QStringLiteral(KESTRUNE_PROGRAM), {});
        QVERIFY(first.waitForStarted());
        const QString lock = home.filePath(u"data/kestrune/instance.lock"_s);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 30'000);

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(KESTRUNE_PROGRAM), {u"abcdefghijk"_s});
        QVERIFY(second.waitForFinished(30'000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // The fake engine notes every address it is given, the tool check's
        // call included.
        const auto listed = [&flags] {
            QFile file(flags.filePath(u"listed"_s));
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("abcdefghijk");
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), 30'000);

        first.terminate();
        QVERIFY(first.waitForFinished(30'000));
    }
#endif
};

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet("KESTRUNE_INSTANCE_CHILD"))
        return run_child(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
