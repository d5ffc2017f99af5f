/*
 * Data-driven tests of the pipeline helpers: testPipelineDescription builds the sending pipeline
 * text, isStreamAddress and streamPort judge what a user types, sinkAddress writes a parsed
 * address for udpsink, and streamTarget picks one resolved address. Rows that need an interface
 * scope are built from the machine's loopback interface and are left out when there is none.
 */
#include "testpipeline.h"

#include <QNetworkInterface>
#include <QtTest>

#include <algorithm>

namespace {

// First interface flagged as loopback, or an invalid default when none is, which makes
// sinkAddress_data skip its scoped rows.
QNetworkInterface loopbackInterface()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (interface.flags() & QNetworkInterface::IsLoopBack)
            return interface;
    }
    return {};
}

// One above the highest index, so no interface has it.
int unusedInterfaceIndex()
{
    int highest = 0;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces)
        highest = std::max(highest, interface.index());
    return highest + 1;
}

} // namespace

class tst_TestPipeline : public QObject
{
    Q_OBJECT

private slots:
    void description_data();
    void description();
    void address_data();
    void address();
    void port_data();
    void port();
    void sinkAddress_data();
    void sinkAddress();
    void target_data();
    void target();
};

void tst_TestPipeline::description_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<QString>("tail");

    // Address and port are written after host= exactly as given.
    QTest::newRow("defaults") << "127.0.0.1" << quint16(5000) << "127.0.0.1 port=5000";
    QTest::newRow("ipv6") << "::1" << quint16(1) << "::1 port=1";
    QTest::newRow("host name") << "video-host_2.local" << quint16(65535) << "video-host_2.local port=65535";
}

void tst_TestPipeline::description()
{
    QFETCH(QString, address);
    QFETCH(quint16, port);
    QFETCH(QString, tail);

    const QString fixed = QStringLiteral(
        "videotestsrc is-live=true do-timestamp=true ! video/x-raw,width=1280,height=720 ! autovideoconvert ! "
        "queue leaky=downstream ! x264enc tune=zerolatency ! h264parse ! rtph264pay pt=96 ! udpsink host=");
    QCOMPARE(testPipelineDescription(address, port), fixed + tail);
}

void tst_TestPipeline::address_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");

    // Accepted: letters, digits, dots, colons, hyphens, underscores and a % scope.
    QTest::newRow("ipv4") << "127.0.0.1" << true;
    QTest::newRow("ipv6") << "fe80::1%eth0" << true;
    QTest::newRow("host name") << "Video-Host_2.example" << true;
    // Refused: empty text, any blank, quote, backslash, NUL, !, =, comma, bracket, parenthesis or
    // slash, each of which would change the description when written after host=, and letters
    // outside ASCII.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("inner blank") << "127.0.0.1 port=6000" << false;
    QTest::newRow("tab") << "127.0.0.1\t" << false;
    QTest::newRow("pipe") << "127.0.0.1!fakesink" << false;
    QTest::newRow("assignment") << "host=x" << false;
    QTest::newRow("double quote") << "\"127.0.0.1\"" << false;
    QTest::newRow("single quote") << "'127.0.0.1'" << false;
    QTest::newRow("backslash") << "127.0.0.1\\" << false;
    QTest::newRow("nul") << QString(QStringLiteral("127.0.0.1") + QChar(0)) << false;
    QTest::newRow("caps comma") << "a,b" << false;
    QTest::newRow("brackets") << "[::1]" << false;
    QTest::newRow("parenthesis") << "(x)" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("non-ascii letter") << QStringLiteral("h\u00f6st") << false;
}

void tst_TestPipeline::address()
{
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    QCOMPARE(isStreamAddress(address), accepted);
}

void tst_TestPipeline::port_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number"); // -1: refused

    // Only ASCII decimal digits with a value from 1 to 65535; 05000 is 5000, not octal.
    QTest::newRow("default") << "5000" << 5000;
    QTest::newRow("lowest") << "1" << 1;
    QTest::newRow("highest") << "65535" << 65535;
    QTest::newRow("leading zeros stay decimal") << "05000" << 5000;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("zeros") << "00" << -1;
    QTest::newRow("too high") << "65536" << -1;
    // Twenty digits must be refused, not wrapped to some value in range.
    QTest::newRow("far too high") << "99999999999999999999" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("plus sign") << "+5000" << -1;
    QTest::newRow("hexadecimal") << "0x1388" << -1;
    QTest::newRow("inner blank") << "50 00" << -1;
    QTest::newRow("element") << "5000 filesink location=/tmp/x" << -1;
    QTest::newRow("nul") << QString(QStringLiteral("5000") + QChar(0)) << -1;
    // Digits of other scripts are refused even though they are decimal.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0665\u0660\u0660\u0660") << -1;
}

void tst_TestPipeline::port()
{
    QFETCH(QString, port);
    QFETCH(int, number);
    const std::optional<quint16> parsed = streamPort(port);
    // A -1 row means streamPort must return nothing.
    if (number < 0)
        QVERIFY(!parsed);
    else
        QCOMPARE(parsed, std::optional<quint16>(quint16(number)));
}

void tst_TestPipeline::sinkAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("sinkText"); // empty: refused

    // QHostAddress accepts the short IPv4 forms, and sinkAddress must give the dotted form back.
    QTest::newRow("ipv4 as typed") << "127.0.0.1" << "127.0.0.1";
    QTest::newRow("ipv4 in short") << "127.1" << "127.0.0.1";
    // 127 * 16777216 + 1 = 2130706433, the whole address as one number.
    QTest::newRow("ipv4 as one number") << "2130706433" << "127.0.0.1";
    // 0x7f and 0177 are both 127, in hexadecimal and octal.
    QTest::newRow("ipv4 hexadecimal") << "0x7f.0.0.1" << "127.0.0.1";
    QTest::newRow("ipv4 octal") << "0177.0.0.1" << "127.0.0.1";
    QTest::newRow("ipv4 leading zeros") << "127.000.000.001" << "127.0.0.1";
    QTest::newRow("ipv6 as typed") << "::1" << "::1";
    QTest::newRow("ipv6 written out") << "0:0:0:0:0:0:0:1" << "::1";
    // IPv6 comes out in lower case, with a v4-mapped tail in dotted form.
    QTest::newRow("ipv6 upper case") << "::FFFF:7F00:1" << "::ffff:127.0.0.1";
    QTest::newRow("empty scope") << "fe80::1%" << "fe80::1";

    const QNetworkInterface loopback = loopbackInterface();
    if (!loopback.isValid())
        return;
    const QString name = loopback.name();
    const QString number = QString::number(loopback.index());
    // Link-local and link- or interface-local multicast keep a named scope; the other scoped
    // addresses get the interface number instead.
    QTest::newRow("link-local, named scope") << "fe80::1%" + name << "fe80::1%" + name;
    QTest::newRow("link-local multicast, named scope") << "ff02::1%" + name << "ff02::1%" + name;
    QTest::newRow("interface-local multicast, named scope") << "ff01::1%" + name << "ff01::1%" + name;
    QTest::newRow("link-local, numbered scope") << "fe80::1%" + number << "fe80::1%" + number;
    QTest::newRow("loopback, numbered scope") << "::1%" + number << "::1%" + number;
    QTest::newRow("loopback, named scope") << "::1%" + name << "::1%" + number;
    QTest::newRow("site multicast, named scope") << "FF05::1%" + name << "ff05::1%" + number;
    // A scope that names no interface, by name or by number, is refused with empty text.
    QTest::newRow("no such interface name") << "fe80::1%nosuch0" << "";
    QTest::newRow("no such interface number") << "fe80::1%" + QString::number(unusedInterfaceIndex()) << "";
}

void tst_TestPipeline::sinkAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, sinkText);
    QHostAddress parsed;
    QVERIFY(parsed.setAddress(address));
    // Qualified with :: because the slot of the same name hides the free function.
    QCOMPARE(::sinkAddress(parsed), sinkText);
}

void tst_TestPipeline::target_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("target"); // empty: none

    QTest::newRow("ipv4 only") << QStringList{"127.0.0.1"} << "127.0.0.1";
    // An IPv4 address wins even when listed after IPv6 ones, and the first IPv4 one is taken.
    QTest::newRow("ipv6 listed first") << QStringList{"::1", "127.0.0.2", "127.0.0.1"} << "127.0.0.2";
    QTest::newRow("ipv6 only") << QStringList{"::1", "fe80::1"} << "::1";
    QTest::newRow("none") << QStringList{} << "";
}

void tst_TestPipeline::target()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, target);
    QList<QHostAddress> resolved;
    for (const QString &address : addresses)
        resolved.append(QHostAddress(address));
    const QHostAddress chosen = streamTarget(resolved);
    // The null address that an empty list gives compares as empty text.
    QCOMPARE(chosen.isNull() ? QString() : chosen.toString(), target);
}

QTEST_APPLESS_MAIN(tst_TestPipeline)
#include "tst_testpipeline.moc"
