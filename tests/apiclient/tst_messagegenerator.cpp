/*
 * Checks the generator through its meta-object and over real loopback TCP connections. The first
 * tests read the method and property tables by index, so reordering declarations in the generator
 * breaks them. The rest drive connectToHost and disconnectFromHost against a local TestHost, often
 * through the ConnectedGenerator fixture. They then observe the connectionChanged signal, the
 * bytes the host receives, and the prefix of each msgReceived line, which names the host and port
 * the generator holds. JammedListener supplies a port where a connection attempt hangs, so that a
 * second attempt can be shown to replace it.
 */
#include "connectedgenerator.h"
#include "logcapture.h"
#include "messagegenerator.h"
#include "testhost.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback listener that never accepts, its backlog filled: the system drops
// every further handshake, so a connection attempt to it hangs for minutes.
class JammedListener
{
public:
    // Binds to loopback with sin_port left zero so the system picks a port, then reads the chosen
    // port back with getsockname. Any failing step returns early with m_port still 0, which the
    // test checks before relying on the listener.
    JammedListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
                || ::listen(m_listener, 0) != 0
                || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        // A filler that can't connect leaves the queue empty, so the port is zeroed to report the
        // listener unusable.
        if (::connect(m_filler, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            m_port = 0;
    }

    // Closing both sockets ends the jam only when the object goes out of scope, so it lasts
    // through the whole test that declares it.
    ~JammedListener()
    {
        ::close(m_filler);
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }

    // Whether the queue of connections waiting to be accepted is over its limit.
    bool isFull() const
    {
        // With the backlog of 0 passed to listen, the filler's one queued connection gives a
        // length of 1 against a limit of 0, which counts as full.
        tcp_info info {};
        socklen_t size = sizeof info;
        // Where TCP_INFO can't be read this reports not full, so a test waiting on it fails rather
        // than going on unjammed.
        if (::getsockopt(m_listener, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
            return false;
        // For a listening socket: the queue's length and its limit.
        return info.tcpi_unacked > info.tcpi_sacked;
    }

private:
    // Listening socket that is never accepted from; -1 until created.
    int m_listener = -1;
    // Client socket kept connected for the object's lifetime so the accept queue stays occupied.
    int m_filler = -1;
    // Port chosen by the system; stays 0 when any setup step fails.
    quint16 m_port = 0;
};

} // namespace

// Each slot is one test; every _data slot supplies rows that run through the slot of the same
// name.
class tst_MessageGenerator : public QObject
{
    Q_OBJECT

private slots:
    void methods_data();
    void methods();
    void properties_data();
    void properties();
    void initialState();
    void ignoreMessageEmitsOnlyOnChange();
    void connectionSequence();
    void announcementAgainOnReconnect();
    void disconnectWhileConnected();
    void wrongAddressOrPort_data();
    void wrongAddressOrPort();
    void hostNameKeepsTheFirstHost();
    void defaultArguments_data();
    void defaultArguments();
    void ipv6Address();
    void refusedConnectKeepsTheConnection();
    void destructionClosesTheConnection();
    void connectReplacesAHangingAttempt();
};

// Lists the generator's own methods in the order moc numbers them: signals, then slots, then
// invokable methods, each row's index being its offset past the inherited ones.
void tst_MessageGenerator::methods_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArrayList>("parameterNames");

    const int signal = QMetaMethod::Signal, slot = QMetaMethod::Slot, method = QMetaMethod::Method;
    const struct {
        int kind;
        const char *signature;
        QByteArrayList names;
    } rows[] = {
        {signal, "connectionChanged()", {}},
        {signal, "ignoreMessageChanged()", {}},
        {signal, "msgReceived(QString)", {"message"}},
        {signal, "rawMsgReceived(QString)", {"message"}},
        {slot, "onMessageReceived(QString)", {"message"}},
        {method, "connectToHost(QString,QString)", {"ip", "port"}},
        {method, "connectToHost(QString)", {"ip"}},
        {method, "connectToHost()", {}},
        {method, "disconnectFromHost()", {}},
        {method, "sendMeterCounterValue(QString,QString,bool)", {"val", "unit", "isLateral"}},
        {method, "sendInclinationValue(QString,QString)", {"value", "unit"}},
        {method, "sendStartVideoStreaming(QString)", {"port"}},
        {method, "sendPerformVideoAction()", {}},
        {method, "sendObjectValue(QString,QString)", {"obj", "val"}},
        {method, "updateErrorCode(int)", {"errorCode"}},
        {method, "updateMsgStatus(bool)", {"status"}},
        {method, "updateErrorDsc(QString)", {"description"}},
        {method, "updateVideoAction(int)", {"videoAction"}},
        {method, "sendCreateFreeText(QString,int,int,int,QString,QString)",
         {"text", "x", "y", "visibleTime", "textColor", "backColor"}},
        {method, "sendSettingInfoReq(QString)", {"setting"}},
        {method, "sendSetupMessage(QString,QVariant)", {"msg", "payload"}},
        {method, "sendMessage(QString)", {"msg"}},
        {method, "sendMonitoringMessage(QString,QVariant)", {"messageName", "payload"}},
    };
    // The index travels as data and also in the row tag, e.g. "6 connectToHost(QString)", so a
    // failing row names its position.
    int index = 0;
    for (const auto &row : rows) {
        QTest::addRow("%d %s", index, row.signature)
                << index << row.kind << QByteArray(row.signature) << row.names;
        ++index;
    }
}

void tst_MessageGenerator::methods()
{
    QFETCH(int, index);
    QFETCH(int, kind);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArrayList, parameterNames);

    const QMetaObject &meta = MessageGenerator::staticMetaObject;
    // 23 is the number of rows in methods_data; a method added or removed anywhere shifts every
    // later index, so the count is checked on each row.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 23);
    const QMetaMethod m = meta.method(meta.methodOffset() + index);
    QCOMPARE(m.methodSignature(), signature);
    QCOMPARE(int(m.methodType()), kind);
    // Every listed method must be public, return void and keep the parameter names given in its
    // row.
    QCOMPARE(m.access(), QMetaMethod::Public);
    QCOMPARE(m.returnType(), int(QMetaType::Void));
    QCOMPARE(m.parameterNames(), parameterNames);
    // moc adds connectToHost(QString) and connectToHost() as cloned entries for the default
    // arguments of connectToHost(QString,QString), so only rows 6 and 7 carry the flag.
    QCOMPARE(bool(m.attributes() & QMetaMethod::Cloned), index == 6 || index == 7);
}

void tst_MessageGenerator::properties_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QByteArray>("notify");
    QTest::addColumn<bool>("constant");

    QTest::newRow("connected") << 0 << QByteArray("connected") << QByteArray("bool") << false
                               << QByteArray("connectionChanged") << false;
    QTest::newRow("ignoreMessage") << 1 << QByteArray("ignoreMessage") << QByteArray("bool") << true
                                   << QByteArray("ignoreMessageChanged") << false;
    // streamingDefaultPort is constant and read-only with no notify signal; its empty expected
    // name matches the empty name of the invalid method notifySignal returns.
    QTest::newRow("streamingDefaultPort") << 2 << QByteArray("streamingDefaultPort")
                                          << QByteArray("QString") << false << QByteArray() << true;
}

void tst_MessageGenerator::properties()
{
    QFETCH(int, index);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, type);
    QFETCH(bool, writable);
    QFETCH(QByteArray, notify);
    QFETCH(bool, constant);

    const QMetaObject &meta = MessageGenerator::staticMetaObject;
    // Three properties beyond the inherited ones, found by offset in declaration order.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 3);
    const QMetaProperty p = meta.property(meta.propertyOffset() + index);
    QCOMPARE(QByteArray(p.name()), name);
    QCOMPARE(QByteArray(p.typeName()), type);
    QVERIFY(p.isReadable());
    QCOMPARE(p.isWritable(), writable);
    QCOMPARE(p.notifySignal().name(), notify);
    QCOMPARE(p.isConstant(), constant);
}

void tst_MessageGenerator::initialState()
{
    MessageGenerator generator;
    QCOMPARE(generator.property("connected").toBool(), false);
    QCOMPARE(generator.property("ignoreMessage").toBool(), false);
    QCOMPARE(generator.property("streamingDefaultPort").toString(), QStringLiteral("5000"));
    // ApiVersion is set at run time rather than declared: it appears among the dynamic property
    // names and has no meta-object index (-1), yet holds the int 2.
    const QVariant apiVersion = generator.property("ApiVersion");
    QCOMPARE(apiVersion.userType(), int(QMetaType::Int));
    QCOMPARE(apiVersion.toInt(), 2);
    QVERIFY(generator.dynamicPropertyNames().contains("ApiVersion"));
    QCOMPARE(generator.metaObject()->indexOfProperty("ApiVersion"), -1);
}

void tst_MessageGenerator::ignoreMessageEmitsOnlyOnChange()
{
    MessageGenerator generator;
    QSignalSpy spy(&generator, &MessageGenerator::ignoreMessageChanged);
    // Setting false over the initial false emits nothing; only a real change emits.
    generator.setProperty("ignoreMessage", false);
    QCOMPARE(spy.count(), 0);
    generator.setProperty("ignoreMessage", true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(generator.ignoreMessage(), true);
    // The direct setter follows the same rule as the property system: repeating true leaves the
    // count at 1, and switching back to false makes it 2.
    generator.setIgnoreMessage(true);
    QCOMPARE(spy.count(), 1);
    generator.setIgnoreMessage(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(generator.ignoreMessage(), false);
}

void tst_MessageGenerator::connectionSequence()
{
    ConnectedGenerator fixture;
    QVERIFY(fixture.host.isListening());
    MessageGenerator &generator = fixture.generator;

    // QML must see connected turn true before the announcement is written.
    QList<QPair<bool, QByteArray>> seen;
    // Records, at the moment of each emission, the connected flag and the bytes the host already
    // holds.
    QObject::connect(&generator, &MessageGenerator::connectionChanged, [&] {
        seen << qMakePair(generator.connected(), fixture.host.received());
    });
    QSignalSpy changed(&generator, &MessageGenerator::connectionChanged);

    generator.connectToHost(QStringLiteral("127.0.0.1"), fixture.host.portText());
    // Connecting is asynchronous: right after the call the generator still reports not connected.
    QCOMPARE(generator.connected(), false);
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(fixture.host.waitForBytes(ConnectedGenerator::announcement.size()));
    QCOMPARE(fixture.host.received(), ConnectedGenerator::announcement);
    // One emission, seen with connected already true while the host had received nothing, so the
    // signal comes before any announcement bytes arrive.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.at(0).first, true);
    QVERIFY(seen.at(0).second.isEmpty());

    // A close from the host's side also counts as a change: the generator emits again and reports
    // not connected.
    fixture.host.closeConnection();
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(generator.connected(), false);
}

void tst_MessageGenerator::announcementAgainOnReconnect()
{
    ConnectedGenerator fixture;
    QVERIFY(fixture.connect());
    QSignalSpy changed(&fixture.generator, &MessageGenerator::connectionChanged);
    // disconnectFromHost emits synchronously, so the count is checked without waiting.
    fixture.generator.disconnectFromHost();
    QCOMPARE(changed.count(), 1);
    QVERIFY(fixture.connect());
    QCOMPARE(changed.count(), 2);
    // Each connect opens a new TCP connection at the host rather than reusing the old one.
    QCOMPARE(fixture.host.connections(), 2);
}

void tst_MessageGenerator::disconnectWhileConnected()
{
    ConnectedGenerator fixture;
    QVERIFY(fixture.connect());
    QSignalSpy changed(&fixture.generator, &MessageGenerator::connectionChanged);
    fixture.generator.sendSettingInfoReq(QStringLiteral("language"));
    // Disconnecting right after a send: the signal fires at once and the host sees the connection
    // end.
    fixture.generator.disconnectFromHost();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(fixture.generator.connected(), false);
    QTRY_COMPARE(fixture.host.disconnections(), 1);
    // Bytes not yet transmitted are discarded with the connection.
    QCOMPARE(fixture.host.received(), QByteArray());

    // Once disconnected, a send and a second disconnect change nothing, so there is no further
    // emission.
    fixture.generator.sendSettingInfoReq(QStringLiteral("language"));
    fixture.generator.disconnectFromHost();
    QCOMPARE(changed.count(), 1);
}

void tst_MessageGenerator::wrongAddressOrPort_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("log");

    // An empty port means the row uses the test host's real port. Expected log lines show the text
    // quoted and escaped, as QDebug prints a QString.
    QTest::newRow("host name") << "localhost" << "" << QStringList{R"(Wrong IP addr:  "localhost")"};
    QTest::newRow("quote and backslash") << R"(a"b\c)" << "" << QStringList{R"(Wrong IP addr:  "a\"b\\c")"};
    QTest::newRow("not a number") << "127.0.0.1" << "80a" << QStringList{R"(Wrong port:  "80a")"};
    QTest::newRow("blank port") << "127.0.0.1" << " " << QStringList{R"(Wrong port:  " ")"};
    // Ports outside 0 to 65535, such as 65536 and -1, are refused just like non-numbers.
    QTest::newRow("above the port range") << "127.0.0.1" << "65536" << QStringList{R"(Wrong port:  "65536")"};
    QTest::newRow("below the port range") << "127.0.0.1" << "-1" << QStringList{R"(Wrong port:  "-1")"};
    QTest::newRow("both wrong") << "abc" << "x" << QStringList{R"(Wrong IP addr:  "abc")", R"(Wrong port:  "x")"};
    // A valid address together with the host's port logs nothing.
    QTest::newRow("both right") << "127.0.0.1" << "" << QStringList{};
}

// The generator keeps what it held before; a valid text replaces it.
void tst_MessageGenerator::wrongAddressOrPort()
{
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QStringList, log);

    TestHost host;
    MessageGenerator generator;
    generator.connectToHost(QStringLiteral("127.0.0.1"), host.portText());
    QTRY_VERIFY(generator.connected());
    generator.disconnectFromHost();

    LogCapture capture;
    // The check of the texts is logged during the call itself, before any connection event, so the
    // lines are compared at once.
    generator.connectToHost(ip, port.isEmpty() ? host.portText() : port);
    QCOMPARE(capture.lines(QtDebugMsg), log);
    QSignalSpy received(&generator, &MessageGenerator::msgReceived);
    QTRY_VERIFY(generator.connected());
    // The second call still reaches the host, using the held value for each refused part.
    QTRY_COMPARE(host.connections(), 2);
    host.write("hello\n");
    QVERIFY(received.wait());
    const QString expectedHost = ip == "localhost" || ip == "abc" || ip.contains('"') ? "127.0.0.1" : ip;
    QVERIFY2(received.at(0).at(0).toString().endsWith(
                     QStringLiteral("][%1:%2]: hello").arg(expectedHost, host.portText())),
             qPrintable(received.at(0).at(0).toString()));
}

// A new generator holds "localhost": a host name is refused, yet the attempt goes there.
void tst_MessageGenerator::hostNameKeepsTheFirstHost()
{
    TestHost host;
    MessageGenerator generator;
    LogCapture capture;
    // The port is valid and replaces the held one; only the host name is refused.
    generator.connectToHost(QStringLiteral("localhost"), host.portText());
    QCOMPARE(capture.lines(QtDebugMsg), QStringList{R"(Wrong IP addr:  "localhost")"});
    QTRY_VERIFY(generator.connected());
    QSignalSpy received(&generator, &MessageGenerator::msgReceived);
    host.write("hi\n");
    QVERIFY(received.wait());
    // The line prefix still names localhost, the held value the connection used.
    QVERIFY(received.at(0).at(0).toString().endsWith(QStringLiteral("][localhost:%1]: hi").arg(host.port())));
}

void tst_MessageGenerator::defaultArguments_data()
{
    QTest::addColumn<int>("arguments");
    QTest::newRow("ip and port") << 2;
    QTest::newRow("ip only") << 1;
    QTest::newRow("none") << 0;
}

// The cloned overloads fill in 127.0.0.1 and 8082, seen in the log line's host and port.
void tst_MessageGenerator::defaultArguments()
{
    // Calls go by name through the meta-object, so the argument count picks the overload, cloned
    // ones included.
    QFETCH(int, arguments);
    MessageGenerator generator;
    QSignalSpy received(&generator, &MessageGenerator::msgReceived);
    bool invoked = false;
    if (arguments == 2)
        invoked = QMetaObject::invokeMethod(&generator, "connectToHost", Q_ARG(QString, "::1"), Q_ARG(QString, "8082"));
    else if (arguments == 1)
        invoked = QMetaObject::invokeMethod(&generator, "connectToHost", Q_ARG(QString, "::1"));
    else
        invoked = QMetaObject::invokeMethod(&generator, "connectToHost");
    QVERIFY(invoked);
    // Feeding a line straight into the slot shows the held host and port without waiting for a
    // connection; msgReceived is emitted during the call.
    generator.onMessageReceived(QStringLiteral("m"));
    QCOMPARE(received.count(), 1);
    // An IPv6 address is printed bare before the port, as in [::1:8082].
    const QString expected = arguments == 0 ? "[127.0.0.1:8082]: m" : "[::1:8082]: m";
    QVERIFY2(received.at(0).at(0).toString().endsWith(expected), qPrintable(received.at(0).at(0).toString()));
    generator.disconnectFromHost();
}

void tst_MessageGenerator::ipv6Address()
{
    // Listens on the IPv6 loopback; the test is skipped where that address can't be bound.
    TestHost host(QHostAddress::LocalHostIPv6);
    if (!host.isListening())
        QSKIP("no IPv6 loopback");
    MessageGenerator generator;
    // The address is given in full form and appears in canonical form, ::1, in the line prefix.
    generator.connectToHost(QStringLiteral("0:0:0:0:0:0:0:1"), host.portText());
    QTRY_VERIFY(generator.connected());
    QSignalSpy received(&generator, &MessageGenerator::msgReceived);
    generator.onMessageReceived(QStringLiteral("m"));
    QVERIFY(received.at(0).at(0).toString().endsWith(QStringLiteral("][::1:%1]: m").arg(host.port())));
}

void tst_MessageGenerator::refusedConnectKeepsTheConnection()
{
    ConnectedGenerator fixture;
    QVERIFY(fixture.connect());
    // Another address and a free port, both on loopback: were the attempt not
    // refused, it would still not leave the machine.
    TestHost other;
    QSignalSpy received(&fixture.generator, &MessageGenerator::msgReceived);
    // A connect call while connected is refused at once: connected stays true without any event
    // processing.
    fixture.generator.connectToHost(QStringLiteral("::1"), other.portText());
    QVERIFY(fixture.generator.connected());
    fixture.host.write("still here\n");
    QVERIFY(received.wait());
    // Lines name the connection they came on, not the values of the refused attempt.
    QVERIFY(received.at(0).at(0).toString().endsWith(QStringLiteral("][127.0.0.1:%1]: still here").arg(fixture.host.port())));
    // The second host never got a connection.
    QCOMPARE(other.connections(), 0);
    QCOMPARE(fixture.generator.connected(), true);
}

void tst_MessageGenerator::destructionClosesTheConnection()
{
    TestHost host;
    auto generator = std::make_unique<MessageGenerator>();
    generator->connectToHost(QStringLiteral("127.0.0.1"), host.portText());
    QTRY_VERIFY(generator->connected());
    QSignalSpy changed(generator.get(), &MessageGenerator::connectionChanged);
    // Destroying the generator while connected emits connectionChanged once during destruction;
    // the host then sees the connection close.
    generator.reset();
    QCOMPARE(changed.count(), 1);
    QTRY_COMPARE(host.disconnections(), 1);
}

// A tester who mistyped the address corrects it and presses connect again.
void tst_MessageGenerator::connectReplacesAHangingAttempt()
{
    // Its port is one where a connect attempt hangs, made certain by waiting until the queue is
    // full.
    JammedListener jammed;
    QVERIFY(jammed.port() != 0);
    QVERIFY(QTest::qWaitFor([&] { return jammed.isFull(); }));
    TestHost host;
    MessageGenerator generator;
    QSignalSpy changed(&generator, &MessageGenerator::connectionChanged);
    LogCapture log;

    generator.connectToHost(QStringLiteral("127.0.0.1"), QString::number(jammed.port()));
    // One event pass lets the first attempt start; it can't complete, so the generator is still
    // not connected.
    QCoreApplication::processEvents();
    QVERIFY(!generator.connected());

    // A second connect while only attempting is accepted and replaces the hanging attempt.
    generator.connectToHost(QStringLiteral("127.0.0.1"), host.portText());
    QVERIFY(changed.wait());
    QVERIFY(generator.connected());
    // Exactly one emission and one host connection: the abandoned attempt neither signals nor
    // reaches the host, and the empty log shows it left no categorized messages.
    QCOMPARE(changed.count(), 1);
    QVERIFY(host.waitForBytes(ConnectedGenerator::announcement.size()));
    QCOMPARE(host.received(), ConnectedGenerator::announcement);
    QCOMPARE(host.connections(), 1);
    QCOMPARE(log.categorizedLines(), QStringList());

    // Connected, a further press is refused as before and the connection stays.
    generator.connectToHost(QStringLiteral("127.0.0.1"), QString::number(jammed.port()));
    // A press while connected is refused even toward the jammed port, so there is no new emission.
    QVERIFY(generator.connected());
    QCOMPARE(changed.count(), 1);
}

// Runs the tests with a core application and no GUI; the moc output is included because the class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_MessageGenerator)
#include "tst_messagegenerator.moc"
