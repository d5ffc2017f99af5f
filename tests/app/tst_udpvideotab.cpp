// The UDP Video tab with its real controller. Built twice: against the GStreamer
// of this machine, and against a run time whose core library is missing.
#include "quicktree.h"
#include "udpvideocontroller.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QQmlApplicationEngine>
#include <QUdpSocket>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A window large enough for the tab, with the tab inside an item that fills the window. The tab is
// found again by its objectName. The design import needs the qrc:/ import path to be added before
// loadData.
const char *const tabDocument = R"(
import QtQuick 2.10
import QtQuick.Window 2.10
import design 1.0

Window {
    width: 1340
    height: 850
    visible: true
    Item {
        anchors.fill: parent
        UdpVideoTab { objectName: "udpVideoTab" }
    }
}
)";

} // namespace

class tst_UdpVideoTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void face();
    void startAndStop_data();
    void startAndStop();
    void unresolvedNameLeavesTheTabStopped();
    void stopDuringLookupStartsNothing();

private:
    // Searches the tab's subtree by objectName; face() calls it on controls that must be absent
    // and checks for null.
    QQuickItem *item(const QString &objectName) const { return QuickTree::byObjectName(m_tab, objectName); }
    void checkRunning(bool running);
    void expectStreamOn(QUdpSocket &receiver);

    // A fresh engine for each test function, made in init and destroyed in cleanup, so each test
    // starts with a tab that has never run.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Points into m_engine's object tree, so cleanup clears it once the engine is gone.
    QQuickItem *m_tab = nullptr;
};

void tst_UdpVideoTab::initTestCase()
{
    // Registered once for the process, before any init() loads a document that imports the module.
    qmlRegisterType<UdpVideoController>("io.qt.UdpVideoController", 1, 0, "UdpVideoController");
}

void tst_UdpVideoTab::init()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->loadData(tabDocument);
    // Exactly one root object means the document loaded without errors.
    QCOMPARE(m_engine->rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The test waits for an exposed window and a rendered frame so that positions and sizes are
    // settled before face() compares them.
    QVERIFY(QuickTree::waitForFrame(window));
    m_tab = QuickTree::byObjectName(window->contentItem(), QStringLiteral("udpVideoTab"));
    QVERIFY(m_tab);
}

void tst_UdpVideoTab::cleanup()
{
    // Destroying the engine deletes the window and the tab with its controller before the next
    // init builds new ones.
    m_engine.reset();
    m_tab = nullptr;
}

void tst_UdpVideoTab::face()
{
    // Inset by the medium margin in its page.
    QCOMPARE(m_tab->position(), QPointF(10, 10));
#if EXPECT_GSTREAMER
    // Only one set of controls exists per build: with GStreamer the controls appear and the hint
    // does not; without it, only the hint appears.
    QVERIFY(!item(QStringLiteral("noGstreamerText")));
    QQuickItem *box = item(QStringLiteral("foundGstreamerBox"));
    QVERIFY(box);
    // The box is 475 by 100 plus a margin of 10 on each side, which gives 495 by 120.
    QCOMPARE(box->size(), QSizeF(475 + 2 * 10, 100 + 2 * 10));
    QCOMPARE(box->property("color").value<QColor>(), QColor("lightskyblue"));
    QCOMPARE(item(QStringLiteral("videoSourceComboBox"))->property("currentText").toString(),
             QStringLiteral("videotestsrc"));
    // videotestsrc is the only source offered, so the stream needs no capture device.
    QCOMPARE(item(QStringLiteral("videoSourceComboBox"))->property("count").toInt(), 1);
    QCOMPARE(item(QStringLiteral("ipTextField"))->property("text").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(item(QStringLiteral("portTextField"))->property("text").toString(), QStringLiteral("5000"));
    // The tab starts stopped: every input is enabled and Stop is disabled.
    checkRunning(false);
#else
    QVERIFY(!item(QStringLiteral("foundGstreamerBox")));
    QVERIFY(!item(QStringLiteral("startButton")));
    QQuickItem *hint = item(QStringLiteral("noGstreamerText"));
    QVERIFY(hint);
    QCOMPARE(hint->property("text").toString(), QStringLiteral("This functionality is supported only on Windows OS"));
#endif
}

void tst_UdpVideoTab::checkRunning(bool running)
{
    // isRunning and the enabled flags must agree. While running, the source, address, port and
    // Start are disabled and only Stop is enabled; when stopped, it is the reverse.
    QCOMPARE(m_tab->property("isRunning").toBool(), running);
    for (const char *name : { "videoSourceComboBox", "ipTextField", "portTextField", "startButton" })
        QCOMPARE(item(QLatin1String(name))->isEnabled(), !running);
    QCOMPARE(item(QStringLiteral("stopButton"))->isEnabled(), running);
}

void tst_UdpVideoTab::expectStreamOn(QUdpSocket &receiver)
{
    // Polls for up to 20 seconds until the first datagram arrives, then reads only that one.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.hasPendingDatagrams(), 20000);
    const QByteArray packet = receiver.receiveDatagram().data();
    // The packet must be longer than the 12-byte fixed RTP header, so some payload follows it.
    QVERIFY(packet.size() > 12);
    // The top two bits of the first byte hold the version, e.g. 0x80 shifted right by 6 gives 2.
    QCOMPARE(quint8(packet.at(0)) >> 6, 2);   // RTP version
    // Masking with 0x7f drops the marker bit and leaves the payload type; 96 is the first dynamic
    // RTP type.
    QCOMPARE(quint8(packet.at(1)) & 0x7f, 96); // payload type
}

void tst_UdpVideoTab::startAndStop_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("ip address") << "127.0.0.1";
    // Answered by the hosts file; the tab counts as running while it is looked up.
    QTest::newRow("host name") << "localhost";
}

void tst_UdpVideoTab::startAndStop()
{
#if !EXPECT_GSTREAMER
    QSKIP("Without GStreamer the tab has no controls");
#else
    QFETCH(QString, address);
    item(QStringLiteral("ipTextField"))->setProperty("text", address);
    QUdpSocket first;
    // Binding to port 0 lets the system choose a free port, which is then written into the port
    // field.
    QVERIFY(first.bind(QHostAddress(QHostAddress::LocalHost), 0));
    item(QStringLiteral("portTextField"))->setProperty("text", QString::number(first.localPort()));

    QuickTree::click(item(QStringLiteral("startButton")));
    // This is checked right after the click, before any packet has arrived.
    checkRunning(true);
    expectStreamOn(first);

    QuickTree::click(item(QStringLiteral("stopButton")));
    checkRunning(false);

    // Started again: a new pipeline from the texts the fields hold now.
    QUdpSocket second;
    // A second socket on a different port shows that the restart read the new port text instead of
    // reusing the first pipeline.
    QVERIFY(second.bind(QHostAddress(QHostAddress::LocalHost), 0));
    item(QStringLiteral("portTextField"))->setProperty("text", QString::number(second.localPort()));
    QuickTree::click(item(QStringLiteral("startButton")));
    checkRunning(true);
    expectStreamOn(second);
    QuickTree::click(item(QStringLiteral("stopButton")));
    checkRunning(false);
#endif
}

void tst_UdpVideoTab::unresolvedNameLeavesTheTabStopped()
{
#if !EXPECT_GSTREAMER
    QSKIP("Without GStreamer the tab has no controls");
#else
    // Qt refuses a name with an empty label before it asks any resolver.
    const QString name = QStringLiteral("nosuch..invalid");
    // An empty ACE form confirms that this Qt treats the name as invalid, so no network answer is
    // involved.
    QVERIFY(QUrl::toAce(name).isEmpty());
    item(QStringLiteral("ipTextField"))->setProperty("text", name);
    // QTest fails the test if this exact warning never appears.
    QTest::ignoreMessage(QtWarningMsg, R"(Refused stream address: "nosuch..invalid" does not resolve: "Invalid hostname")");

    QuickTree::click(item(QStringLiteral("startButton")));
    // The tab shows running first and returns to stopped only after the failed lookup is reported,
    // which QTRY_VERIFY polls for.
    checkRunning(true);
    QTRY_VERIFY(!m_tab->property("isRunning").toBool());
    checkRunning(false);
#endif
}

void tst_UdpVideoTab::stopDuringLookupStartsNothing()
{
#if !EXPECT_GSTREAMER
    QSKIP("Without GStreamer the tab has no controls");
#else
    auto *controller = m_tab->findChild<UdpVideoController *>(QStringLiteral("udpVideoController"));
    QVERIFY(controller);
    std::function<void(const QHostInfo &)> answer;
    // The stub keeps the reply callback instead of answering, so the test decides when the lookup
    // finishes.
    controller->setHostLookup([&](const QString &, QObject *, std::function<void(const QHostInfo &)> reply) {
        answer = std::move(reply);
    });
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // The stub never resolves this name; only the address the test gives it later matters.
    item(QStringLiteral("ipTextField"))->setProperty("text", QStringLiteral("receiver.example"));
    item(QStringLiteral("portTextField"))->setProperty("text", QString::number(receiver.localPort()));

    QuickTree::click(item(QStringLiteral("startButton")));
    checkRunning(true);
    QuickTree::click(item(QStringLiteral("stopButton")));
    checkRunning(false);

    // The stub must have been called by the Start click.
    QVERIFY(answer);
    QHostInfo found;
    found.setAddresses({QHostAddress(QHostAddress::LocalHost)});
    // The answer carries the receiver's own address but arrives after Stop, so the tab must stay
    // stopped.
    answer(found);
    checkRunning(false);
    QSignalSpy arrived(&receiver, &QUdpSocket::readyRead);
    // No datagram within 300 ms shows that the late answer started no pipeline.
    QVERIFY(!arrived.wait(300));
#endif
}

QTEST_MAIN(tst_UdpVideoTab)
#include "tst_udpvideotab.moc"
