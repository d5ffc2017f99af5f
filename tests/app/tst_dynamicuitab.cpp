/*
 * Tests the Dynamic GUI tab on its own, with the test acting as the host: a ZeroMQ dealer socket
 * bound on loopback receives whatever the tab sends when its send button is clicked. Every
 * function puts text into the three panels' `config` properties, clicks the button, and then
 * checks the single frame that arrives, or the critical lines that LogCapture caught. QtTest runs
 * the slots in the order they are declared. initTestCase turns the tab's switch on once, so each
 * later function starts from a connected tab. refusedEnableLeavesTheSwitchOff turns it off and
 * then on again, and it too ends connected.
 */
#include "defaultpanelconfigs.h"
#include "logcapture.h"
#include "quicktree.h"
#include "startup.h"

#include <QQmlApplicationEngine>
#include <QtTest>

#include <zmq.hpp>

#include <memory>

namespace {

// A bare window that holds only the tab, at the main window's size, so these tests need neither
// the root document nor the other tabs.
const char *const tabDocument = R"(
import QtQuick 2.10
import QtQuick.Window 2.10
import design 1.0

Window {
    width: 1340
    height: 850
    visible: true
    DynamicUiTab { objectName: "dynamicUiTab" }
}
)";

// The tab's console lines, whole, as the message handler sees them.
bool isCritical(QtMsgType type, const QString &)
{
    // Filter for LogCapture: keeps critical messages only and ignores their text.
    return type == QtCriticalMsg;
}

// Drops the blanks and line breaks that stand outside strings: what a compact
// JSON writer makes of a text whose keys it keeps in order.
QString compacted(const QString &json)
{
    // Worked example: `{ "a" : [ 1 ] }` becomes `{"a":[1]}`, while `" x "` keeps both of its
    // blanks. Keys are neither reordered nor removed.
    QString out;
    bool inString = false;
    bool escaped = false;
    for (const QChar c : json) {
        if (inString) {
            out += c;
            // The character after a backslash is copied without being looked at, so `\"` does not
            // end the string; in `\\"` the quote does end it.
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
            out += c;
        } else if (!c.isSpace()) {
            out += c;
        }
    }
    return out;
}

} // namespace

class tst_DynamicUiTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void panelMessage_data();
    void panelMessage();
    void defaultsMessage();
    void parseError_data();
    void parseError();
    void refusedEnableLeavesTheSwitchOff();

private:
    QQuickItem *item(const QString &objectName) const;
    void setPanels(const QString &left, const QString &right, const QString &bottom);
    QByteArray receive();

    // Reset in cleanupTestCase, so the window and the tab are gone before the socket and its
    // context are destroyed.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Points into the engine's tree; it is valid only between initTestCase and cleanupTestCase.
    QQuickItem *m_tab = nullptr;
    zmq::context_t m_context;
    // Declared after m_context so that it is built from it and destroyed before it; a context
    // waits for its sockets to close when it terminates.
    zmq::socket_t m_host { m_context, zmq::socket_type::dealer };
};

void tst_DynamicUiTab::initTestCase()
{
    // The host's end of the panel connection; the port is the protocol's own.
    m_host.set(zmq::sockopt::linger, 0);
    // Linger 0 lets the socket close without waiting on unsent messages. The 10000 ms receive
    // timeout makes receive() give up instead of hanging when the tab sends nothing.
    m_host.set(zmq::sockopt::rcvtimeo, 10000);
    try {
        // A failed bind, for example on a port already in use, throws. QFAIL then ends
        // initTestCase, and every test function fails with it.
        m_host.bind("tcp://127.0.0.1:52943");
    } catch (const zmq::error_t &error) {
        QFAIL(qPrintable(QStringLiteral("cannot listen on port 52943: %1").arg(QString::fromLocal8Bit(error.what()))));
    }

    // Types and import paths must be in place before loadData, which resolves the document's
    // `import design 1.0` as it loads.
    Startup::registerQmlTypes();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    Startup::addImportPaths(*m_engine);
    m_engine->loadData(tabDocument);
    // Exactly one root object shows that the document loaded without errors.
    QCOMPARE(m_engine->rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The tab's controls get their positions in this first frame, and click() presses by position.
    QVERIFY(QuickTree::waitForFrame(window));
    m_tab = QuickTree::byObjectName(window->contentItem(), QStringLiteral("dynamicUiTab"));
    QVERIFY(m_tab);

    // The send button stays disabled until the switch is on. Clicking the switch connects the tab
    // to m_host, and the address field turns read-only while connected.
    QQuickItem *sendButton = item(QStringLiteral("sendConfigButtion"));
    QVERIFY(!sendButton->isEnabled());
    QuickTree::click(item(QStringLiteral("isEnabledSwitch")));
    QVERIFY(item(QStringLiteral("isEnabledSwitch"))->property("checked").toBool());
    QVERIFY(sendButton->isEnabled());
    QVERIFY(item(QStringLiteral("dynamicUiIp"))->property("readOnly").toBool());
}

void tst_DynamicUiTab::cleanupTestCase()
{
    m_engine.reset();
}

QQuickItem *tst_DynamicUiTab::item(const QString &objectName) const
{
    // Searches only the tab. A missing name ends the whole run through qFatal, because every
    // caller dereferences the result.
    QQuickItem *found = QuickTree::byObjectName(m_tab, objectName);
    if (!found)
        qFatal("no item %s in the tab", qPrintable(objectName));
    return found;
}

void tst_DynamicUiTab::setPanels(const QString &left, const QString &right, const QString &bottom)
{
    // The send button reads these three properties at the moment it is clicked.
    item(QStringLiteral("leftPanel"))->setProperty("config", left);
    item(QStringLiteral("rightPanel"))->setProperty("config", right);
    item(QStringLiteral("bottomPanel"))->setProperty("config", bottom);
}

QByteArray tst_DynamicUiTab::receive()
{
    zmq::message_t message;
    // A receive timeout, and a message of several frames, each give a marker text instead of data,
    // so QCOMPARE reports a readable mismatch.
    if (!m_host.recv(message))
        return QByteArray("(nothing received)");
    if (message.more())
        return QByteArray("(more than one frame)");
    return QByteArray(message.data<char>(), int(message.size()));
}

void tst_DynamicUiTab::panelMessage_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<QString>("expected");

    // Columns: the left, right and bottom panel texts, then the exact message expected as UTF-8
    // text.
    QTest::newRow("all cleared") << "[]" << "[]" << "[]"
                                 << R"({"leftPanel":[],"rightPanel":[],"bottomPanel":[]})";
    // Values that are not arrays still go out as parsed. Key order is kept ("b" stays before "a"),
    // blanks outside strings vanish and blanks inside them stay.
    QTest::newRow("not arrays, sent as parsed")
        << R"({ "b" : 1, "a" : [ true, null ] })" << "  42 " << R"("text with  blanks")"
        << R"({"leftPanel":{"b":1,"a":[true,null]},"rightPanel":42,"bottomPanel":"text with  blanks"})";
    QTest::newRow("a key written twice keeps the later value")
        << R"([{"id": "first", "type": "Button", "id": "second"}])" << "[]"
        << "[\n  {\"id\": \"\\u00e9\\n\"}\n]"
        << QString::fromUtf8(R"({"leftPanel":[{"id":"second","type":"Button"}],"rightPanel":[],"bottomPanel":[{"id":"é\n"}]})");
}

void tst_DynamicUiTab::panelMessage()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, bottom);
    QFETCH(QString, expected);

    setPanels(left, right, bottom);
    // Created after setPanels, so only messages written during the click are caught; a successful
    // send must write no critical line.
    LogCapture criticals(isCritical);
    QuickTree::click(item(QStringLiteral("sendConfigButtion")));
    QCOMPARE(QString::fromUtf8(receive()), expected);
    QCOMPARE(criticals.messages(), QStringList());
}

void tst_DynamicUiTab::defaultsMessage()
{
    // Each panel's defaultValue must equal the matching DefaultPanelConfigs text before these
    // texts are sent.
    const QString left = item(QStringLiteral("leftPanel"))->property("defaultValue").toString();
    const QString right = item(QStringLiteral("rightPanel"))->property("defaultValue").toString();
    const QString bottom = item(QStringLiteral("bottomPanel"))->property("defaultValue").toString();
    QCOMPARE(left, DefaultPanelConfigs::left());
    QCOMPARE(right, DefaultPanelConfigs::right());
    QCOMPARE(bottom, DefaultPanelConfigs::bottom());

    setPanels(left, right, bottom);
    QuickTree::click(item(QStringLiteral("sendConfigButtion")));
    const QString expected = QStringLiteral("{\"leftPanel\":%1,\"rightPanel\":%2,\"bottomPanel\":%3}")
                                 .arg(compacted(left), compacted(right), compacted(bottom));
    QCOMPARE(QString::fromUtf8(receive()), expected);
    // Spot check that one nested spinbox entry keeps its key order and its numbers in the
    // compacted message.
    QVERIFY(expected.contains(QLatin1String(R"({"id":"spinBox1","type":"Spinbox","properties":{"value":5,"stepSize":10}})")));
}

void tst_DynamicUiTab::parseError_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<QString>("line");

    // Both left and right are broken here, yet only the Left Panel line is expected: checking
    // stops at the first failing panel, in the order left, right, bottom. The last row shows that
    // an empty text also fails to parse.
    QTest::newRow("left and right broken: only the left is named")
        << "[{]" << "not json" << "[]" << "unabled to parse config for Left Panel, aborting sending";
    QTest::newRow("right broken") << "[]" << "[1,]" << "[]"
                                  << "unabled to parse config for Right Panel, aborting sending";
    QTest::newRow("bottom empty") << "[]" << "[]" << ""
                                  << "unabled to parse config for Bottom Panel, aborting sending";
}

void tst_DynamicUiTab::parseError()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, bottom);
    QFETCH(QString, line);

    setPanels(left, right, bottom);
    {
        // Scoped to this block so the capture ends before the follow-up send below.
        LogCapture criticals(isCritical);
        QuickTree::click(item(QStringLiteral("sendConfigButtion")));
        // Exactly one critical line for the press, with this exact text.
        QCOMPARE(criticals.messages(), QStringList { line });
    }
    // A refused send leaves the panel's text as it was typed.
    QCOMPARE(item(QStringLiteral("leftPanel"))->property("config").toString(), left);

    // Messages arrive in order, so the next one received shows that the failed press sent nothing.
    setPanels(QStringLiteral("[]"), QStringLiteral("[]"), QStringLiteral("[1]"));
    QuickTree::click(item(QStringLiteral("sendConfigButtion")));
    QCOMPARE(receive(), QByteArray(R"({"leftPanel":[],"rightPanel":[],"bottomPanel":[1]})"));
}

// The library refuses an address with a trailing blank (EINVAL): the switch
// must not claim a connection that does not exist.
void tst_DynamicUiTab::refusedEnableLeavesTheSwitchOff()
{
    // Runs after the other functions, so the switch starts out on; this first click turns it off
    // and makes the address editable again.
    QQuickItem *theSwitch = item(QStringLiteral("isEnabledSwitch"));
    QQuickItem *ip = item(QStringLiteral("dynamicUiIp"));
    QQuickItem *sendButton = item(QStringLiteral("sendConfigButtion"));
    QuickTree::click(theSwitch);
    QVERIFY(!theSwitch->property("checked").toBool());
    QVERIFY(!ip->property("readOnly").toBool());

    ip->setProperty("text", QStringLiteral("127.0.0.1 "));
    // Unfiltered capture; lines(QtWarningMsg) then picks out the warnings.
    LogCapture log;
    QuickTree::click(theSwitch);
    // One warning that carries the library's error number and its message text for EINVAL.
    QCOMPARE(log.lines(QtWarningMsg),
             QStringList { QStringLiteral("DynamicGuiController::enable \"tcp://127.0.0.1 :52943\" failed: "
                                          "ZeroMQ error %1 \"%2\"")
                                   .arg(EINVAL)
                                   .arg(QString::fromLocal8Bit(zmq_strerror(EINVAL))) });
    // After the refusal the switch is off, the address is editable and sending stays disabled.
    QVERIFY(!theSwitch->property("checked").toBool());
    QVERIFY(!ip->property("readOnly").toBool());
    QVERIFY(!sendButton->isEnabled());

    // Corrected, the same switch connects.
    ip->setProperty("text", QStringLiteral("127.0.0.1"));
    QuickTree::click(theSwitch);
    QVERIFY(theSwitch->property("checked").toBool());
    QVERIFY(ip->property("readOnly").toBool());
    QVERIFY(sendButton->isEnabled());
    // Still one warning: the successful enable writes none.
    QCOMPARE(log.lines(QtWarningMsg).size(), 1);
    setPanels(QStringLiteral("[]"), QStringLiteral("[]"), QStringLiteral("[2]"));
    QuickTree::click(sendButton);
    // The reconnected tab reaches m_host, and the run ends with the tab connected.
    QCOMPARE(receive(), QByteArray(R"({"leftPanel":[],"rightPanel":[],"bottomPanel":[2]})"));
}

// Runs the slots in their declared order, which the shared connected state depends on.
QTEST_MAIN(tst_DynamicUiTab)
#include "tst_dynamicuitab.moc"
