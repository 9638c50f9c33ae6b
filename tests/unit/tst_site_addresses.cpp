#include "platform/site_addresses.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSiteAddresses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row with an empty base sets nothing, so a value left from an earlier row would change its
    // result.
    void cleanup() { qunsetenv("KESTRUNE_SITE_BASE"); }

    // Only a server on this machine may stand in for the site, and only for
    // the site's own addresses: a stray variable sends no fetch elsewhere.
    void page_fetch_address_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fetched");
        const QString handle = u"https://www.youtube.com/@handle"_s;
        QTest::addRow("no stand-in") << QString() << handle << handle;
        QTest::addRow("loopback IPv4")
            << u"http://127.0.0.1:8080"_s << handle << u"http://127.0.0.1:8080/@handle"_s;
        QTest::addRow("loopback IPv6")
            << u"http://[::1]:8080"_s << handle << u"http://[::1]:8080/@handle"_s;
        // Only scheme, host and port are replaced; path and query are carried over.
        QTest::addRow("site without www")
            << u"http://127.0.0.1:8080"_s << u"https://youtube.com/c/name?x=1"_s
            << u"http://127.0.0.1:8080/c/name?x=1"_s;
        QTest::addRow("another machine") << u"http://10.0.0.1:8080"_s << handle << handle;
        // A host name is refused even when it usually means this machine: the base must be a
        // literal loopback address.
        QTest::addRow("host name") << u"http://localhost:8080"_s << handle << handle;
        QTest::addRow("not the web") << u"file:///tmp"_s << handle << handle;
        QTest::addRow("look-alike host")
            << u"http://127.0.0.1:8080"_s << u"https://www.youtube.com.example/@handle"_s
            << u"https://www.youtube.com.example/@handle"_s;
    }

    void page_fetch_address() {
        QFETCH(QString, base);
        QFETCH(QString, address);
        QFETCH(QString, fetched);
        if (!base.isEmpty())
            qputenv("KESTRUNE_SITE_BASE", base.toUtf8());
        QCOMPARE(kestrune::page_fetch_address(address), fetched);
    }
};

QTEST_APPLESS_MAIN(TestSiteAddresses)
#include "tst_site_addresses.moc"
