/*
 * Tests DynamicGuiController's ZeroMQ sending side against a Host that binds a ROUTER socket on a
 * fixed local port and reads whatever arrives. Each test function gets a fresh LogCapture in init
 * that keeps only warnings, and cleanup drops it, so every test can assert the exact warnings the
 * controller wrote; expectedWarning builds them in the controller's format. The tests cover the
 * interface QML sees, when enabled changes, byte-exact delivery of one frame per send, ordering,
 * and queuing before the host binds. They also cover refused enable and disable calls, sends that
 * must not block, destruction with undelivered messages, and a controller whose socket could not
 * be created.
 */
#include "dynamicguicontroller.h"
#include "logcapture.h"

#include <QtTest>

#include <zmq.hpp>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Every expected endpoint string below ends in this same port, so only one Host can be bound at a
// time.
const char *const hostEndpoint = "tcp://127.0.0.1:52943";

// The host end: a ROUTER bound on the fixed port, reading what the controller sends.
class Host
{
public:
    // m_context is declared before m_socket, so it is constructed first and is ready when the
    // socket is built from it.
    Host()
        : m_socket(m_context, zmq::socket_type::router)
    {
        // A receive gives up after 5000 ms, so a message that never comes fails the test instead
        // of hanging it.
        m_socket.set(zmq::sockopt::rcvtimeo, 5000);
        // Linger 0 discards unsent data when the socket closes, so destroying the Host never
        // waits.
        m_socket.set(zmq::sockopt::linger, 0);
        // Binding throws if the port is already taken, which fails the test.
        m_socket.bind(hostEndpoint);
    }

    // The content frames of the next message, without the sender's identity;
    // empty when nothing came in time.
    QList<QByteArray> receive()
    {
        QList<QByteArray> frames;
        zmq::message_t identity;
        // A ROUTER hands over the sender's identity as the first frame. A timeout, or an identity
        // with no frame after it, gives an empty list.
        if (!m_socket.recv(identity) || !identity.more())
            return frames;
        bool more = true;
        while (more) {
            zmq::message_t frame;
            // A timeout in the middle of a message discards the frames already read.
            if (!m_socket.recv(frame))
                return {};
            // Copies each frame by size, so embedded NULs are kept, e.g. "a\0b" stays three bytes.
            frames.append(QByteArray(frame.data<char>(), int(frame.size())));
            more = frame.more();
        }
        return frames;
    }

private:
    zmq::context_t m_context;
    zmq::socket_t m_socket;
};

QString expectedWarning(const char *operation, const QString &endpoint, int error)
{
    return QStringLiteral("DynamicGuiController::%1 \"%2\" failed: ZeroMQ error %3 \"%4\"")
        .arg(QLatin1String(operation), endpoint)
        .arg(error)
        .arg(QString::fromLocal8Bit(zmq_strerror(error)));
}

} // namespace

class tst_DynamicGuiController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void qmlInterface();
    void enabledFollowsTheEndpoint();
    void deliversOneFramePerSend_data();
    void deliversOneFramePerSend();
    void sendsArriveInOrder();
    void hostNameIsPassedOn();
    void sendBeforeHostBindsArrivesLater();
    void disableStopsDelivery();
    void refusedEnableConnectsNothing_data();
    void refusedEnableConnectsNothing();
    void refusedDisableKeepsConnection_data();
    void refusedDisableKeepsConnection();
    void sendWithoutHostReturns_data();
    void sendWithoutHostReturns();
    void destructionDropsUndelivered();
    void withoutSocketEveryCallIsRefused();

private:
    // Only warnings are recorded, because init's filter drops every other message type.
    QStringList warnings() const { return m_log->messages(QtWarningMsg); }

    // Replaced in each init, so warnings from one test never count in the next.
    std::unique_ptr<LogCapture> m_log;
};

void tst_DynamicGuiController::init()
{
    m_log = std::make_unique<LogCapture>(
            [](QtMsgType type, const QString &) { return type == QtWarningMsg; });
}

void tst_DynamicGuiController::cleanup()
{
    m_log.reset();
}

void tst_DynamicGuiController::qmlInterface()
{
    // Walks only the methods the class declares itself, starting at methodOffset. The first must
    // be a signal and every later one an invokable method, in declaration order.
    const QMetaObject &meta = DynamicGuiController::staticMetaObject;
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), i == meta.methodOffset() ? QMetaMethod::Signal : QMetaMethod::Method);
        methods.append(QString::fromLatin1(method.methodSignature()));
    }
    QCOMPARE(methods, QStringList({"enabledChanged()", "defaultLeftPanelConfig()",
                                   "defaultRightPanelConfig()", "defaultBottomPanelConfig()",
                                   "enable(QString)", "disable(QString)", "send(QString)"}));
    // Exactly one property of its own, a read-only bool notified by enabledChanged, so QML can
    // bind to it but not assign it.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 1);
    const QMetaProperty enabled = meta.property(meta.propertyOffset());
    QCOMPARE(enabled.name(), "enabled");
    QCOMPARE(enabled.type(), QVariant::Bool);
    QVERIFY(!enabled.isWritable());
    QCOMPARE(enabled.notifySignal().methodSignature(), QByteArray("enabledChanged()"));
}

// Only what the library accepted counts: a refused enable or disable changes nothing.
void tst_DynamicGuiController::enabledFollowsTheEndpoint()
{
    DynamicGuiController controller;
    QSignalSpy changed(&controller, &DynamicGuiController::enabledChanged);
    QVERIFY(!controller.isEnabled());

    // The trailing blank makes the endpoint invalid, so enable is refused and enabled stays false;
    // the disable after it is refused because nothing is connected.
    controller.enable(QStringLiteral("127.0.0.1 "));
    QVERIFY(!controller.isEnabled());
    controller.disable(QStringLiteral("127.0.0.1"));
    QCOMPARE(changed.count(), 0);

    controller.enable(QStringLiteral("127.0.0.1"));
    QVERIFY(controller.isEnabled());
    QCOMPARE(changed.count(), 1);
    controller.disable(QStringLiteral("127.0.0.2"));
    QVERIFY(controller.isEnabled());
    QCOMPARE(changed.count(), 1);

    controller.disable(QStringLiteral("127.0.0.1"));
    QVERIFY(!controller.isEnabled());
    QCOMPARE(changed.count(), 2);
    // Three refusals were logged: the bad enable and the two unmatched disables.
    QCOMPARE(warnings().size(), 3);
}

void tst_DynamicGuiController::deliversOneFramePerSend_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Each text must arrive as exactly its UTF-8 bytes in a single frame, with no terminator
    // added.
    QTest::newRow("ascii") << QStringLiteral("{\"leftPanel\":[]}") << QByteArray("{\"leftPanel\":[]}");
    // An empty string still sends one empty frame.
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("e acute") << QString(QChar(0xE9)) << QByteArray("\xC3\xA9");
    // An embedded NUL must not cut the frame short.
    QTest::newRow("nul inside") << QString::fromUtf16(u"a\u0000b", 3) << QByteArray("a\0b", 3);
    // A character outside the BMP is a surrogate pair in QString and must become one four-byte
    // UTF-8 sequence.
    QTest::newRow("outside the BMP") << QString::fromUtf16(u"\U0001F600") << QByteArray("\xF0\x9F\x98\x80");
}

void tst_DynamicGuiController::deliversOneFramePerSend()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    Host host;
    DynamicGuiController controller;
    controller.enable(QStringLiteral("127.0.0.1"));
    // The message is sent right after enable, before the connection is known to be complete; it
    // must still arrive.
    controller.send(text);

    QCOMPARE(host.receive(), QList<QByteArray>{bytes});
    QCOMPARE(warnings(), QStringList());
}

void tst_DynamicGuiController::sendsArriveInOrder()
{
    Host host;
    DynamicGuiController controller;
    controller.enable(QStringLiteral("127.0.0.1"));
    controller.send(QStringLiteral("first"));
    // Two sends are two separate messages, read back in the order they were sent.
    controller.send(QStringLiteral("second"));

    QCOMPARE(host.receive(), QList<QByteArray>{"first"});
    QCOMPARE(host.receive(), QList<QByteArray>{"second"});
}

void tst_DynamicGuiController::hostNameIsPassedOn()
{
    Host host;
    DynamicGuiController controller;
    // A host name must work as well as an address, with no warnings.
    controller.enable(QStringLiteral("localhost"));
    controller.send(QStringLiteral("by name"));

    QCOMPARE(host.receive(), QList<QByteArray>{"by name"});
    QCOMPARE(warnings(), QStringList());
}

void tst_DynamicGuiController::sendBeforeHostBindsArrivesLater()
{
    DynamicGuiController controller;
    controller.enable(QStringLiteral("127.0.0.1"));
    // The controller connects before anything is bound; the message must wait and be delivered
    // once the Host binds.
    controller.send(QStringLiteral("queued"));

    Host host;
    QCOMPARE(host.receive(), QList<QByteArray>{"queued"});
    QCOMPARE(warnings(), QStringList());
}

void tst_DynamicGuiController::disableStopsDelivery()
{
    Host host;
    DynamicGuiController controller;
    controller.enable(QStringLiteral("127.0.0.1"));
    controller.send(QStringLiteral("before"));
    QCOMPARE(host.receive(), QList<QByteArray>{"before"});

    // "while disabled" is sent with no connection; if it had been kept, it would arrive before
    // "after".
    controller.disable(QStringLiteral("127.0.0.1"));
    controller.send(QStringLiteral("while disabled"));
    controller.enable(QStringLiteral("127.0.0.1"));
    controller.send(QStringLiteral("after"));

    QCOMPARE(host.receive(), QList<QByteArray>{"after"});
    QCOMPARE(warnings(), QStringList());
}

void tst_DynamicGuiController::refusedEnableConnectsNothing_data()
{
    QTest::addColumn<QString>("ip");

    QTest::newRow("trailing blank") << QStringLiteral("127.0.0.1 ");
    QTest::newRow("slash") << QStringLiteral("127.0.0.1/24");
}

void tst_DynamicGuiController::refusedEnableConnectsNothing()
{
    QFETCH(QString, ip);

    Host host;
    DynamicGuiController controller;
    controller.enable(ip);
    QCOMPARE(warnings(), QStringList{expectedWarning("enable", "tcp://" + ip + ":52943", EINVAL)});

    // Had the refused endpoint been connected, this would be queued and arrive first.
    controller.send(QStringLiteral("refused"));
    controller.enable(QStringLiteral("127.0.0.1"));
    controller.send(QStringLiteral("accepted"));
    QCOMPARE(host.receive(), QList<QByteArray>{"accepted"});
    // The send and the second enable add no warnings; only the first refusal is logged.
    QCOMPARE(warnings().size(), 1);
}

void tst_DynamicGuiController::refusedDisableKeepsConnection_data()
{
    QTest::addColumn<QString>("ip");

    QTest::newRow("never enabled") << QStringLiteral("127.0.0.2");
    QTest::newRow("differs from the enabled one by a blank") << QStringLiteral("127.0.0.1 ");
}

void tst_DynamicGuiController::refusedDisableKeepsConnection()
{
    QFETCH(QString, ip);

    Host host;
    DynamicGuiController controller;
    controller.enable(QStringLiteral("127.0.0.1"));
    controller.disable(ip);
    // Disabling an endpoint that is not connected fails with ENOENT. A single blank makes the text
    // differ, so it counts as not connected.
    QCOMPARE(warnings(), QStringList{expectedWarning("disable", "tcp://" + ip + ":52943", ENOENT)});

    controller.send(QStringLiteral("still connected"));
    // The original connection is untouched and still delivers.
    QCOMPARE(host.receive(), QList<QByteArray>{"still connected"});
    QCOMPARE(warnings().size(), 1);
}

void tst_DynamicGuiController::sendWithoutHostReturns_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("sends");

    // With nothing connected, both sends must return without a warning.
    QTest::newRow("no endpoint") << false << 2;
    // The library queues 1000 messages for an absent host; the next one can't be queued.
    QTest::newRow("queue full") << true << 1001;
}

void tst_DynamicGuiController::sendWithoutHostReturns()
{
    QFETCH(bool, enabled);
    QFETCH(int, sends);

    // A send that could block for ever would hang here until ctest's time-out.
    DynamicGuiController controller;
    if (enabled)
        controller.enable(QStringLiteral("127.0.0.1"));
    for (int i = 0; i < sends; ++i)
        controller.send(QStringLiteral("nobody listens"));
    // Neither the absent connection nor the full queue produces a warning.
    QCOMPARE(warnings(), QStringList());
}

void tst_DynamicGuiController::destructionDropsUndelivered()
{
    // Terminating the context would wait for ever for an absent host without a linger limit.
    {
        DynamicGuiController controller;
        controller.enable(QStringLiteral("127.0.0.1"));
        controller.send(QStringLiteral("undelivered 1"));
        controller.send(QStringLiteral("undelivered 2"));
    }
    // Leaving the scope must return with both queued messages dropped and no warning.
    QCOMPARE(warnings(), QStringList());
}

void tst_DynamicGuiController::withoutSocketEveryCallIsRefused()
{
#ifdef Q_OS_UNIX
    // With no file descriptor left the library can't start the context's threads.
    rlimit limit;
    // The current limit is saved so it can be restored as soon as the controller exists.
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit exhausted = limit;
    // Only the soft limit is lowered to zero, so raising it back up to the unchanged hard limit
    // needs no privilege.
    exhausted.rlim_cur = 0;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    // The controller is built while no descriptor can be opened, so creating its ZeroMQ socket
    // fails with EMFILE.
    auto controller = std::make_unique<DynamicGuiController>();
    // The limit is restored before any check, so a failing QCOMPARE never leaves the process
    // unable to open files.
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &limit), 0);
    QSignalSpy changed(controller.get(), &DynamicGuiController::enabledChanged);

    const QString emfile = QString::fromLocal8Bit(zmq_strerror(EMFILE));
    QCOMPARE(warnings(), QStringList{QStringLiteral("DynamicGuiController: creating the ZeroMQ socket "
                                                  "failed: ZeroMQ error %1 \"%2\"")
                                       .arg(EMFILE)
                                       .arg(emfile)});

    // Drops the construction warning so the next comparison sees only the warnings from the three
    // calls.
    m_log->clear();
    controller->enable(QStringLiteral("127.0.0.1"));
    controller->send(QStringLiteral("nowhere"));
    controller->disable(QStringLiteral("127.0.0.1"));
    const QString notSocket = QString::fromLocal8Bit(zmq_strerror(ENOTSOCK));
    // Each call on the absent socket logs ENOTSOCK. enable and disable include the endpoint in the
    // warning, and send does not.
    QCOMPARE(warnings(),
             QStringList({expectedWarning("enable", "tcp://127.0.0.1:52943", ENOTSOCK),
                          QStringLiteral("DynamicGuiController::send failed: ZeroMQ error %1 \"%2\"")
                              .arg(ENOTSOCK)
                              .arg(notSocket),
                          expectedWarning("disable", "tcp://127.0.0.1:52943", ENOTSOCK)}));
    // The refused enable connected nothing, so the tab must not show it enabled.
    QVERIFY(!controller->isEnabled());
    // enabledChanged was never emitted.
    QCOMPARE(changed.count(), 0);
    controller.reset();
#else
    QSKIP("needs a per-process file descriptor limit");
#endif
}

QTEST_GUILESS_MAIN(tst_DynamicGuiController)
#include "tst_dynamicguicontroller.moc"
