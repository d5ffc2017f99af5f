/*
 * Drives UdpVideoController end to end: each case starts a stream of the test picture toward an
 * RtpReceiver on a loopback address, then checks the frames that arrive, the runningChanged and
 * resolvingChanged counts, and the warnings LogCapture collects. Host names go through the
 * controller's host lookup. LookupSetup swaps that lookup for HeldLookups, so a test decides when,
 * with what and in which order each lookup is answered. init gives each case a fresh LogCapture
 * and cleanup drops it, so messages() holds only that case's warnings.
 */
#include "logcapture.h"
#include "rtpreceiver.h"
#include "udpvideocontroller.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Stands in for the host lookup: keeps each lookup's answer until the test gives it.
struct HeldLookups
{
    // The returned lookup captures this, so every name and callback the controller hands it is
    // recorded in this object.
    UdpVideoController::HostLookup lookup()
    {
        // Records the name and keeps the callback unanswered; the context argument is ignored, so
        // nothing ties a held answer to the controller's lifetime.
        return [this](const QString &name, QObject *, std::function<void(const QHostInfo &)> answer) {
            names.append(name);
            answers.append(std::move(answer));
        };
    }

    // Names in the order they were asked; answers[i] belongs to names[i], and a test takes answers
    // from the front to answer them in that order.
    QStringList names;
    QList<std::function<void(const QHostInfo &)>> answers;
};

// A controller and a receiver for its stream; its lookups are held unless real.
struct LookupSetup
{
    // By default the controller's lookup is replaced by a held one; with realLookup the controller
    // keeps the lookup it has, as the localhost and invalid-name rows need.
    explicit LookupSetup(bool realLookup = false)
    {
        if (!realLookup)
            controller.setHostLookup(held.lookup());
    }

    RtpReceiver receiver;
    UdpVideoController controller;
    HeldLookups held;
    // The spies are declared after the controller, so they watch it from construction and are
    // destroyed before it.
    QSignalSpy runningChanged{&controller, &UdpVideoController::runningChanged};
    QSignalSpy resolvingChanged{&controller, &UdpVideoController::resolvingChanged};
};

// A successful answer listing the given addresses in order; an empty list gives an answer with
// neither an error nor an address, as the "no address" row uses.
QHostInfo foundAt(const QStringList &addresses)
{
    QHostInfo info;
    QList<QHostAddress> found;
    for (const QString &address : addresses)
        found.append(QHostAddress(address));
    info.setAddresses(found);
    return info;
}

// A failed answer carrying the error code and the text the controller is expected to quote in its
// warning.
QHostInfo notFound(QHostInfo::HostInfoError error, const QString &why)
{
    QHostInfo info;
    info.setError(error);
    info.setErrorString(why);
    return info;
}

// The first interface flagged as loopback; when there is none the result is empty and the
// named-scope row is not added.
QString loopbackInterfaceName()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (interface.flags() & QNetworkInterface::IsLoopBack)
            return interface.name();
    }
    return {};
}

// Replaces every %1 with the port and every %2 with the file path; for example ("port=%1", "5000",
// f) gives "port=5000", and text without placeholders comes back unchanged.
QString fill(QString text, const QString &port, const QString &file)
{
    return text.replace(QLatin1String("%1"), port).replace(QLatin1String("%2"), file);
}

} // namespace

// Each case streams for well under a second; x264 at 1280x720 is not cheap.
class tst_UdpVideoController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void streamsTestPicture_data();
    void streamsTestPicture();
    void startAgainUsesTheNewTexts();
    void startWhileStreamingReplacesTheStream();
    void destroyingTheControllerEndsTheStream();
    void refusedTargetStartsNothing_data();
    void refusedTargetStartsNothing();
    void hostNameStreamsOnceResolved_data();
    void hostNameStreamsOnceResolved();
    void unresolvedNameIsRefused_data();
    void unresolvedNameIsRefused();
    void stopDuringLookupStartsNothing();
    void startDuringLookupOnlyTheLastStreams();
    void destroyingTheControllerDuringLookup();

private:
    QStringList messages() const { return m_log->messages(); }

    std::unique_ptr<LogCapture> m_log;
};

// A throwaway controller is enough to ask whether GStreamer loaded; a failure here ends the run
// before any case.
void tst_UdpVideoController::initTestCase()
{
    UdpVideoController controller;
    QVERIFY(controller.hasGstreamer());
}

void tst_UdpVideoController::init()
{
    m_log = std::make_unique<LogCapture>();
}

void tst_UdpVideoController::cleanup()
{
    m_log.reset();
}

void tst_UdpVideoController::streamsTestPicture_data()
{
    QTest::addColumn<QString>("receiverAddress");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port"); // %1: the receiver's port

    const QString v4 = QStringLiteral("127.0.0.1");
    QTest::newRow("ipv4") << v4 << "127.0.0.1" << "%1";
    // The test expects blanks and tabs around both the address and the port to be accepted.
    QTest::newRow("blanks around both") << v4 << " 127.0.0.1\t" << " %1 ";
    QTest::newRow("ipv6") << "::1" << "::1" << "%1";
    // For a receiver on port 5000 the port text is "05000": streamPort reads it as 5000 and
    // testPipelineDescription writes port=5000.
    QTest::newRow("leading zero in port") << v4 << "127.0.0.1" << "0%1";
    // Addresses Qt reads that udpsink would not take as typed.
    QTest::newRow("ipv4 in short") << v4 << "127.1" << "%1";
    // An address ending in an empty scope; sinkAddress writes any address whose scope is empty
    // without a scope.
    QTest::newRow("empty scope") << "::1" << "::1%" << "%1";
    // With a loopback named "lo", "::1%lo" is neither numeric nor link-local, so sinkAddress turns
    // the scope into the interface index, giving for example "::1%1".
    const QString loopback = loopbackInterfaceName();
    if (!loopback.isEmpty())
        QTest::newRow("loopback, named scope") << "::1" << "::1%" + loopback << "%1";
}

void tst_UdpVideoController::streamsTestPicture()
{
    QFETCH(QString, receiverAddress);
    QFETCH(QString, address);
    QFETCH(QString, port);

    // Bound to the row's address; where that loopback cannot be bound, such as a machine without
    // IPv6, the row is skipped.
    RtpReceiver receiver{QHostAddress(receiverAddress)};
    if (!receiver.isBound())
        QSKIP("no such loopback address here");
    UdpVideoController controller;
    QSignalSpy runningChanged(&controller, &UdpVideoController::runningChanged);
    QVERIFY(!controller.isRunning());
    // port.arg puts the receiver's port in place of %1, keeping the row's blanks or leading zero.
    controller.startPipeline(QStringLiteral("videotestsrc"), address, port.arg(receiver.port()));
    // An IP literal needs no lookup, so the stream runs as soon as startPipeline returns and
    // runningChanged has fired once.
    QVERIFY(controller.isRunning());
    QCOMPARE(runningChanged.count(), 1);

    // On failure the datagram count tells whether nothing arrived or whether datagrams arrived
    // that made no frames.
    QVERIFY2(receiver.waitForFrames(3), qPrintable(QStringLiteral("%1 datagrams").arg(receiver.datagramCount())));
    QCOMPARE(receiver.firstFault(), QString());
    QCOMPARE(receiver.pictureSize(), QSize(1280, 720));
    QCOMPARE(messages(), QStringList());

    controller.stop();
    QVERIFY(!controller.isRunning());
    QCOMPARE(runningChanged.count(), 2);
    // Datagrams already in flight are dropped, so only what arrives after stop counts against the
    // silence check.
    receiver.clear();
    QVERIFY(receiver.staysSilentFor(300));
    // A second stop on a stopped controller emits nothing.
    controller.stop();
    QCOMPARE(runningChanged.count(), 2);
}

void tst_UdpVideoController::startAgainUsesTheNewTexts()
{
    UdpVideoController controller;
    RtpReceiver first;
    controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("127.0.0.1"), first.port());
    QVERIFY(first.waitForFrames(1));
    controller.stop();

    RtpReceiver second;
    // The source text names no element, yet the test expects the test picture on the second
    // receiver, so only the new address and port decide what is sent.
    controller.startPipeline(QStringLiteral("not a source"), QStringLiteral("127.0.0.1"), second.port());
    // Cleared only after the new start, so anything the stopped stream still sent is dropped
    // before the silence check.
    first.clear();
    QVERIFY(second.waitForFrames(2));
    QCOMPARE(second.firstFault(), QString());
    QCOMPARE(second.pictureSize(), QSize(1280, 720));
    QVERIFY(first.staysSilentFor(200));
}

void tst_UdpVideoController::startWhileStreamingReplacesTheStream()
{
    UdpVideoController controller;
    RtpReceiver first;
    RtpReceiver second;
    controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("127.0.0.1"), first.port());
    QVERIFY(first.waitForFrames(1));

    // Attached only now, so it counts changes from the replacing start onward.
    QSignalSpy runningChanged(&controller, &UdpVideoController::runningChanged);
    controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("127.0.0.1"), second.port());
    QVERIFY(controller.isRunning());
    first.clear();
    QVERIFY(second.waitForFrames(2));
    QVERIFY(first.staysSilentFor(200));

    // A refused target still ends the stream that was running.
    controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("not an ip"), second.port());
    QVERIFY(!controller.isRunning());
    // The refused start emits once as it ends the stream, so the replacement itself accounts for
    // two changes.
    QCOMPARE(runningChanged.count(), 3);
    second.clear();
    QVERIFY(second.staysSilentFor(300));
}

void tst_UdpVideoController::destroyingTheControllerEndsTheStream()
{
    // Held in a unique_ptr so the controller can be destroyed mid-stream while the receiver lives
    // on.
    auto controller = std::make_unique<UdpVideoController>();
    RtpReceiver receiver;
    controller->startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("127.0.0.1"), receiver.port());
    QVERIFY(receiver.waitForFrames(1));

    // Destruction alone, with no stop, must leave the receiver silent.
    controller.reset();
    receiver.clear();
    QVERIFY(receiver.staysSilentFor(300));
}

void tst_UdpVideoController::refusedTargetStartsNothing_data()
{
    // %1: the receiver's port, %2: a file that a smuggled filesink would create.
    QTest::addColumn<QString>("address");
    // Each row tries to slip text past the address or the port into the pipeline description; fill
    // puts the receiver's port and the file path into both the inputs and the expected warning.
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("warning");

    // A one-character string holding U+0000, built from a QChar because a string literal would end
    // there.
    const QString nul(QChar(0));
    QTest::newRow("pipe in address")
        << "127.0.0.1 port=%1 ! fakesink" << "%1"
        << R"(Refused stream address: "127.0.0.1 port=%1 ! fakesink")";
    QTest::newRow("elements in address")
        << "127.0.0.1 port=%1 filesink location=%2 udpsink host=127.0.0.1" << "%1"
        << R"(Refused stream address: "127.0.0.1 port=%1 filesink location=%2 udpsink host=127.0.0.1")";
    QTest::newRow("element in port")
        << "127.0.0.1" << "%1 filesink location=%2"
        << R"(Refused stream port: "%1 filesink location=%2")";
    QTest::newRow("quotes in address")
        << R"(127.0.0.1" port=%1 filesink location="%2)" << "%1"
        << R"(Refused stream address: "127.0.0.1\" port=%1 filesink location=\"%2")";
    QTest::newRow("backslash ending address")
        << "127.0.0.1\\" << "%1"
        << R"(Refused stream address: "127.0.0.1\\")";
    // isStreamAddress refuses NUL like any character outside letters, digits and the characters .
    // : - _ %.
    QTest::newRow("nul in address")
        << QString("127.0.0.1" + nul + " filesink location=%2") << "%1"
        << R"(Refused stream address: "127.0.0.1\u0000 filesink location=%2")";
    QTest::newRow("nul in port")
        << "127.0.0.1" << QString("%1" + nul)
        << R"(Refused stream port: "%1\u0000")";
    // Digits only but above 65535, so streamPort refuses it.
    QTest::newRow("port out of range")
        << "127.0.0.1" << "65536"
        << R"(Refused stream port: "65536")";
    // Zero is refused even with the surrounding blank that the ipv4 rows show is otherwise
    // accepted; the warning quotes the text as given, blank included.
    QTest::newRow("port zero")
        << "127.0.0.1" << " 0"
        << R"(Refused stream port: " 0")";
    // The scope names no interface, so sinkAddress finds an index of 0 and returns an empty
    // string.
    QTest::newRow("scope names no interface")
        << "fe80::1%nosuch0" << "%1"
        << R"(Refused stream address: "fe80::1%nosuch0" no such network interface: "nosuch0")";
}

void tst_UdpVideoController::refusedTargetStartsNothing()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, warning);

    // Holds the file a smuggled filesink would write; the file's absence shows that no such
    // element ran.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString smuggledFile = folder.filePath(QStringLiteral("smuggled"));
    RtpReceiver receiver;
    UdpVideoController controller;
    QSignalSpy runningChanged(&controller, &UdpVideoController::runningChanged);

    // Both texts go through fill before they reach the controller.
    controller.startPipeline(QStringLiteral("videotestsrc"), fill(address, receiver.port(), smuggledFile),
                             fill(port, receiver.port(), smuggledFile));
    QVERIFY(!controller.isRunning());
    // No runningChanged at all, since a refused start from a stopped controller changes nothing.
    QCOMPARE(runningChanged.count(), 0);
    QVERIFY(receiver.staysSilentFor(300));
    QVERIFY(!QFile::exists(smuggledFile));
    QCOMPARE(messages(), QStringList{fill(warning, receiver.port(), smuggledFile)});

    // Stopping after a refusal adds no further warning.
    controller.stop();
    QCOMPARE(messages().size(), 1);
}

void tst_UdpVideoController::hostNameStreamsOnceResolved_data()
{
    QTest::addColumn<bool>("realLookup");
    QTest::addColumn<QStringList>("answer");

    // The hosts file answers "localhost"; nothing is asked of a name server.
    QTest::newRow("localhost") << true << QStringList{};
    // The held answer lists IPv6 first; streamTarget takes the first IPv4 address, so the stream
    // goes to 127.0.0.1.
    QTest::newRow("ipv6 listed first") << false << QStringList{"::1", "127.0.0.1"};
}

void tst_UdpVideoController::hostNameStreamsOnceResolved()
{
    QFETCH(bool, realLookup);
    QFETCH(QStringList, answer);

    LookupSetup setup(realLookup);
    // The held name below shows that the blanks around the name are gone before the lookup is
    // asked.
    setup.controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral(" localhost "),
                                   setup.receiver.port());
    // A name starts a lookup rather than a stream: resolving is true while running is still false.
    QVERIFY(setup.controller.isResolving());
    QVERIFY(!setup.controller.isRunning());
    if (!realLookup) {
        QCOMPARE(setup.held.names, QStringList{QStringLiteral("localhost")});
        // The held answer is given at once; QTRY_VERIFY below also covers the real lookup, which
        // answers from the event loop.
        setup.held.answers.takeFirst()(foundAt(answer));
    }
    QTRY_VERIFY(setup.controller.isRunning());
    QVERIFY(!setup.controller.isResolving());
    // Two resolving changes: one when the lookup started and one when it was answered.
    QCOMPARE(setup.resolvingChanged.count(), 2);
    QCOMPARE(setup.runningChanged.count(), 1);

    QVERIFY(setup.receiver.waitForFrames(2));
    QCOMPARE(setup.receiver.firstFault(), QString());
    QCOMPARE(messages(), QStringList());
    setup.controller.stop();
    QVERIFY(!setup.controller.isRunning());
}

void tst_UdpVideoController::unresolvedNameIsRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("realLookup");
    QTest::addColumn<QHostInfo>("answer"); // given by the held lookup
    QTest::addColumn<QString>("why");

    // Names that Qt refuses before it asks any resolver, so nothing leaves the machine.
    QTest::newRow("empty label") << "nosuch..invalid" << true << QHostInfo() << "Invalid hostname";
    QTest::newRow("10,000 letters") << QString(10000, QLatin1Char('a')) << true << QHostInfo()
                                    << "Invalid hostname";
    // What a name server's answer for an unknown name comes to.
    QTest::newRow("not found") << "nosuch.invalid" << false
                               << notFound(QHostInfo::HostNotFound, QStringLiteral("Host not found"))
                               << "Host not found";
    QTest::newRow("no address") << "nosuch.invalid" << false << foundAt({}) << "no address";
}

void tst_UdpVideoController::unresolvedNameIsRefused()
{
    QFETCH(QString, address);
    QFETCH(bool, realLookup);
    QFETCH(QHostInfo, answer);
    QFETCH(QString, why);

    // An empty ACE form is taken as the sign that Qt refuses the name before any resolver;
    // otherwise the case fails rather than send a query.
    if (realLookup)
        QVERIFY2(QUrl::toAce(address).isEmpty(), "Qt would ask a resolver for this name");
    LookupSetup setup(realLookup);
    setup.controller.startPipeline(QStringLiteral("videotestsrc"), address, setup.receiver.port());
    QVERIFY(setup.controller.isResolving());
    if (!realLookup)
        setup.held.answers.takeFirst()(answer);
    // With a real lookup the refusal comes from the event loop, hence QTRY_VERIFY.
    QTRY_VERIFY(!setup.controller.isResolving());
    QVERIFY(!setup.controller.isRunning());
    QCOMPARE(setup.runningChanged.count(), 0);
    // The warning quotes the address as given, then the answer's error text, or "no address" when
    // the answer lists none.
    QCOMPARE(messages(), QStringList{QStringLiteral("Refused stream address: \"") + address
                                     + QStringLiteral("\" does not resolve: \"") + why + QLatin1Char('"')});
    QVERIFY(setup.receiver.staysSilentFor(300));
}

void tst_UdpVideoController::stopDuringLookupStartsNothing()
{
    LookupSetup setup;
    setup.controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("receiver.example"),
                                   setup.receiver.port());
    QVERIFY(setup.controller.isResolving());
    // A stop during a lookup ends resolving at once, so there is one change on and one off.
    setup.controller.stop();
    QVERIFY(!setup.controller.isResolving());
    QCOMPARE(setup.resolvingChanged.count(), 2);

    // A late answer to the abandoned lookup must start nothing and emit nothing.
    setup.held.answers.takeFirst()(foundAt({QStringLiteral("127.0.0.1")}));
    QVERIFY(!setup.controller.isRunning());
    QVERIFY(!setup.controller.isResolving());
    QCOMPARE(setup.runningChanged.count(), 0);
    QCOMPARE(setup.resolvingChanged.count(), 2);
    QVERIFY(setup.receiver.staysSilentFor(300));
    QCOMPARE(messages(), QStringList());
}

void tst_UdpVideoController::startDuringLookupOnlyTheLastStreams()
{
    LookupSetup setup;
    RtpReceiver first;
    // The first start would stream to first; the second targets setup.receiver.
    setup.controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("first.example"), first.port());
    setup.controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("second.example"),
                                   setup.receiver.port());
    // Both names were asked, so a second start does not wait for the first lookup.
    QCOMPARE(setup.held.names, (QStringList{QStringLiteral("first.example"), QStringLiteral("second.example")}));
    QVERIFY(setup.controller.isResolving());

    // The first lookup's answer is stale: nothing runs, and the controller still waits for the
    // second answer.
    setup.held.answers.takeFirst()(foundAt({QStringLiteral("127.0.0.1")}));
    QVERIFY(!setup.controller.isRunning());
    QVERIFY(setup.controller.isResolving());
    // Only the answer to the latest start starts a stream, toward setup.receiver, while first
    // stays silent.
    setup.held.answers.takeFirst()(foundAt({QStringLiteral("127.0.0.1")}));
    QVERIFY(setup.controller.isRunning());
    QVERIFY(setup.receiver.waitForFrames(1));
    QVERIFY(first.staysSilentFor(300));
}

void tst_UdpVideoController::destroyingTheControllerDuringLookup()
{
    // A real lookup, not a held one, so its answer comes through Qt after the controller is gone.
    auto controller = std::make_unique<UdpVideoController>();
    // Port 5000 is never streamed to; the port only has to be accepted so that the lookup starts.
    controller->startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("localhost"), QStringLiteral("5000"));
    QVERIFY(controller->isResolving());
    controller.reset();

    // Lookups of one name are answered in turn: once this one is, the controller's
    // answer has come and gone, to an object that no longer exists.
    QObject context;
    bool answered = false;
    QHostInfo::lookupHost(QStringLiteral("localhost"), &context, [&](const QHostInfo &) { answered = true; });
    QTRY_VERIFY(answered);
}

// Runs the cases under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(tst_UdpVideoController)
#include "tst_udpvideocontroller.moc"
