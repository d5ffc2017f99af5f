/*
 * Drives a MessageGenerator connected to a loopback TestHost by writing raw lines from the host
 * side. It checks the bytes the generator writes back, the signals it emits and the debug or
 * warning messages it logs. init builds a fresh ConnectedGenerator before each test and records
 * every msgReceived, rawMsgReceived and connectionChanged emission into m_events, so tests can
 * compare the exact order of events. Most cases end with exchange, which appends a marker request
 * and waits for its answer, so everything sent for the earlier lines has arrived before the
 * comparison.
 */
#include "connectedgenerator.h"
#include "logcapture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTime>
#include <QtTest>
#include <functional>

class tst_IncomingMessages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlResponses_data();
    void controlResponses();
    void responseCarriesTheSetValues();
    void logLine_data();
    void logLine();
    void ignoreSwitch();
    void receiverReplyGoesFirst();
    void twoRequestsInOneRead();
    void callFromQmlIsHandledLikeALine();
    void halfClosingHostGetsEveryAnswer();
    void unfinishedLineIsOnlyLogged();
    void logNamesTheConnectionALineCameOn();
    void droppedLineIsLogged();
    void byteOrderMarkOnlyOpensTheStream_data();
    void byteOrderMarkOnlyOpensTheStream();

private:
    // Writes the lines, then a request that marks the end, and returns what the
    // host received before the marker's answer.
    QByteArray exchange(const QByteArray &lines);

    // What the generator emitted, in order: "log:" and the logged text after
    // its time, "raw:" and a raw message, "connected" or "disconnected".
    std::unique_ptr<ConnectedGenerator> m_fixture;
    QStringList m_events;
};

namespace {

// Request with an id that no test line uses, so its answer can be told apart from the answers
// under test; markerAnswer holds the exact bytes a generator with untouched status, error code and
// error text sends back for it.
const QByteArray marker = R"({"header":{"messageId":424242,"messageName":"MOVE_OBJECT_REQ","messageType":"CONTROL"}})";
const QByteArray markerAnswer = R"({"header":{"messageId":424242,"messageName":"MOVE_OBJECT_RESP","messageType":"CONTROL"},"payload":{"error":"","errorCode":0,"status":true}})";

// Builds a one-line request with header keys in the order type, name, id and a fixed payload. type
// and name go inside quotes, but id is spliced in bare, so a caller can pass a number, a quoted
// string or an odd token such as 1e300.
QByteArray request(const QByteArray &type, const QByteArray &name, const QByteArray &id)
{
    return R"({"header":{"messageType":")" + type + R"(","messageName":")" + name
            + R"(","messageId":)" + id + R"(},"payload":{"objectName":"button1"}})";
}

// Expected answer with header keys in the order messageId, messageName, messageType. The id is the
// bare text given, so callers pass the form the generator should print, e.g. "7" for a request id
// of 7.0.
QByteArray response(const QByteArray &name, const QByteArray &id)
{
    return R"({"header":{"messageId":)" + id + R"(,"messageName":")" + name
            + R"(","messageType":"CONTROL"},"payload":{"error":"","errorCode":0,"status":true}})";
}

} // namespace

// The lambdas use the generator as their context object, so they stop firing once the fixture that
// owns it is released in cleanup.
void tst_IncomingMessages::init()
{
    m_fixture = std::make_unique<ConnectedGenerator>();
    QVERIFY(m_fixture->connect());
    // m_events is a member that outlives a single test, so it is emptied here before the new
    // handlers start recording.
    m_events.clear();
    MessageGenerator *g = &m_fixture->generator;
    connect(g, &MessageGenerator::msgReceived, g, [this](const QString &line) {
        // Removes only the leading [hh:mm:ss] stamp, so the source prefix and text can be compared
        // exactly without depending on the clock; static, so the pattern is built once for all
        // calls.
        static const QRegularExpression time(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\]"));
        m_events << "log:" + QString(line).remove(time);
    });
    connect(g, &MessageGenerator::rawMsgReceived, g, [this](const QString &message) { m_events << "raw:" + message; });
    // Records the state after each change, so a drop reads "disconnected" and a reconnect reads
    // "connected".
    connect(g, &MessageGenerator::connectionChanged, g, [this, g] {
        m_events << (g->connected() ? "connected" : "disconnected");
    });
}

void tst_IncomingMessages::cleanup()
{
    // Releasing the fixture here means the next init starts from a new generator and host.
    m_fixture.reset();
}

// The marker's answer ends the received bytes only after every earlier line has been handled,
// given the generator answers in order. The buffer is then cut back by the marker answer's length
// and cleared, so the next exchange starts empty. On a timeout it returns a text that no expected
// value matches, so QCOMPARE fails with a readable message.
QByteArray tst_IncomingMessages::exchange(const QByteArray &lines)
{
    m_fixture->host.write(lines + marker + "\n");
    if (!QTest::qWaitFor([this] { return m_fixture->host.received().endsWith(markerAnswer); }))
        return "no answer to the marker";
    QByteArray received = m_fixture->host.received();
    // Example: if the host received response("MOVE_OBJECT_RESP", "7") followed by markerAnswer,
    // the chop leaves just the response for id 7.
    received.chop(markerAnswer.size());
    m_fixture->host.clearReceived();
    return received;
}

// Each row gives one line, the exact bytes expected back before the marker's answer (empty when
// the line gets none), and the debug messages the line should log.
void tst_IncomingMessages::controlResponses_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("debug");

    const QStringList none;
    QTest::newRow("MOVE_OBJECT_REQ") << request("CONTROL", "MOVE_OBJECT_REQ", "7")
            << QByteArray(R"({"header":{"messageId":7,"messageName":"MOVE_OBJECT_RESP","messageType":"CONTROL"},"payload":{"error":"","errorCode":0,"status":true}})")
            << none;
    QTest::newRow("CHANGE_OBJECT_VALUE_REQ") << request("CONTROL", "CHANGE_OBJECT_VALUE_REQ", "1")
            << response("CHANGE_OBJECT_VALUE_RESP", "1") << none;
    QTest::newRow("ACTION_OBJECT_TRIGGER_REQ") << request("CONTROL", "ACTION_OBJECT_TRIGGER_REQ", "2147483647")
            << response("ACTION_OBJECT_TRIGGER_RESP", "2147483647") << none;
    QTest::newRow("CHANGE_METER_COUNTER_VALUE_REQ") << request("CONTROL", "CHANGE_METER_COUNTER_VALUE_REQ", "0")
            << response("CHANGE_METER_COUNTER_VALUE_RESP", "0") << none;

    // Ids are kept only when they are whole numbers within int32: 7.0 prints as 7, while a
    // fraction, a quoted string, 2147483648 (one past the int32 maximum) or 1e300 all come back as
    // 0. Negative ids, down to the int32 minimum, are kept.
    QTest::newRow("id 7.0") << request("CONTROL", "MOVE_OBJECT_REQ", "7.0") << response("MOVE_OBJECT_RESP", "7") << none;
    QTest::newRow("id 7.5") << request("CONTROL", "MOVE_OBJECT_REQ", "7.5") << response("MOVE_OBJECT_RESP", "0") << none;
    QTest::newRow("id as string") << request("CONTROL", "MOVE_OBJECT_REQ", R"("7")") << response("MOVE_OBJECT_RESP", "0") << none;
    QTest::newRow("id beyond int32") << request("CONTROL", "MOVE_OBJECT_REQ", "2147483648") << response("MOVE_OBJECT_RESP", "0") << none;
    QTest::newRow("id 1e300") << request("CONTROL", "MOVE_OBJECT_REQ", "1e300") << response("MOVE_OBJECT_RESP", "0") << none;
    QTest::newRow("negative id kept") << request("CONTROL", "MOVE_OBJECT_REQ", "-5") << response("MOVE_OBJECT_RESP", "-5") << none;
    QTest::newRow("lowest int32 id") << request("CONTROL", "MOVE_OBJECT_REQ", "-2147483648")
                                     << response("MOVE_OBJECT_RESP", "-2147483648") << none;
    // A missing id also answers 0, and a missing payload does no harm. In the next row the CR
    // stays in the line and reaches the JSON parser, which reads it as whitespace.
    QTest::newRow("id absent") << QByteArray(R"({"header":{"messageType":"CONTROL","messageName":"MOVE_OBJECT_REQ"}})")
                               << response("MOVE_OBJECT_RESP", "0") << none;
    QTest::newRow("payload absent, CR LF") << QByteArray("{\"header\":{\"messageType\":\"CONTROL\",\"messageName\":\"MOVE_OBJECT_REQ\",\"messageId\":3}}\r")
                                           << response("MOVE_OBJECT_RESP", "3") << none;

    // Qt's parser drops a byte-order mark that opens a string value, so the name still matches.
    QTest::newRow("name opened by U+FEFF") << request("CONTROL", "\xef\xbb\xbfMOVE_OBJECT_REQ", "6")
                                           << response("MOVE_OBJECT_RESP", "6") << none;
    // Type and name match case-sensitively. A wrong-case type gets no answer and logs nothing,
    // while an unknown name under CONTROL logs that name in quotes, with an inner quote escaped.
    QTest::newRow("control in lower case") << request("control", "MOVE_OBJECT_REQ", "7") << QByteArray() << none;
    QTest::newRow("name in lower case") << request("CONTROL", "move_object_req", "7") << QByteArray()
                                        << QStringList{R"(undefinded message name:  "move_object_req")"};
    QTest::newRow("unknown name with quote") << request("CONTROL", R"(A\"B)", "7") << QByteArray()
                                             << QStringList{R"(undefinded message name:  "A\"B")"};
    // A name that is absent or not a string reads as empty, so the logged name is an empty pair of
    // quotes.
    QTest::newRow("name absent") << QByteArray(R"({"header":{"messageType":"CONTROL","messageId":1}})") << QByteArray()
                                 << QStringList{R"(undefinded message name:  "")"};
    QTest::newRow("name not a string") << request("CONTROL", "x", "1").replace(R"("x")", "5") << QByteArray()
                                       << QStringList{R"(undefinded message name:  "")"};
    // The rows from here get no answer and log nothing: a non-string type, a SETUP response, text
    // that is not one JSON object, trailing garbage, a header that is not an object, or an empty
    // line.
    QTest::newRow("type not a string") << QByteArray(R"({"header":{"messageType":1,"messageName":"MOVE_OBJECT_REQ"}})")
                                       << QByteArray() << none;
    QTest::newRow("answer to our own message") << QByteArray(R"({"header":{"messageId":102,"messageName":"CHOOSE_API_VERSION_RESP","messageType":"SETUP"},"payload":{}})")
                                               << QByteArray() << none;
    QTest::newRow("not JSON") << QByteArray("hello") << QByteArray() << none;
    QTest::newRow("JSON array") << QByteArray(R"([{"header":{"messageType":"CONTROL","messageName":"MOVE_OBJECT_REQ"}}])")
                                << QByteArray() << none;
    QTest::newRow("garbage after the object") << request("CONTROL", "MOVE_OBJECT_REQ", "7") + "x" << QByteArray() << none;
    QTest::newRow("header not an object") << QByteArray(R"({"header":"CONTROL"})") << QByteArray() << none;
    QTest::newRow("empty line") << QByteArray() << QByteArray() << none;
}

// Two rawMsgReceived emissions are expected, one for the line and one for the marker. The first
// carries the line exactly as sent, minus its LF, so even rows that cannot be parsed are passed on
// raw.
void tst_IncomingMessages::controlResponses()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, debug);

    LogCapture log;
    QSignalSpy raw(&m_fixture->generator, &MessageGenerator::rawMsgReceived);
    QCOMPARE(exchange(line + "\n"), expected);
    QCOMPARE(log.lines(QtDebugMsg), debug);
    QCOMPARE(raw.count(), 2);
    QCOMPARE(raw.at(0).at(0).toString(), QString::fromUtf8(line));
}

// The values set through updateMsgStatus, updateErrorCode and updateErrorDsc go into the payload
// of the next response. The error text holds quotes and non-ASCII bytes, which must come back
// JSON-escaped and in UTF-8.
void tst_IncomingMessages::responseCarriesTheSetValues()
{
    MessageGenerator &g = m_fixture->generator;
    g.updateMsgStatus(false);
    g.updateErrorCode(3);
    g.updateErrorDsc(QString::fromUtf8("Kein \"Objekt\" \xc3\xbc"));
    m_fixture->host.write(request("CONTROL", "CHANGE_OBJECT_VALUE_REQ", "12") + "\n");
    const QByteArray expected("{\"header\":{\"messageId\":12,\"messageName\":\"CHANGE_OBJECT_VALUE_RESP\",\"messageType\":\"CONTROL\"},"
                        "\"payload\":{\"error\":\"Kein \\\"Objekt\\\" \xc3\xbc\",\"errorCode\":3,\"status\":false}}");
    // waitForBytes checks only the length, so the exact comparison that follows is what catches a
    // reply of the right size but different bytes.
    QVERIFY(m_fixture->host.waitForBytes(expected.size()));
    QCOMPARE(m_fixture->host.received(), expected);

    // Each change applies from the next response on, of every name.
    const struct {
        std::function<void()> change;
        QByteArray payload;
    } steps[] = {
        {[&] { g.updateErrorCode(4); }, "{\"error\":\"Kein \\\"Objekt\\\" \xc3\xbc\",\"errorCode\":4,\"status\":false}"},
        {[&] { g.updateMsgStatus(true); }, "{\"error\":\"Kein \\\"Objekt\\\" \xc3\xbc\",\"errorCode\":4,\"status\":true}"},
        {[&] { g.updateErrorDsc(QString()); }, "{\"error\":\"\",\"errorCode\":4,\"status\":true}"},
    };
    // Each step clears the host and sends two requests with different names, so a change has to
    // show in both kinds of response. The steps build on each other: the third payload keeps
    // errorCode 4 from the first step and status true from the second.
    for (const auto &step : steps) {
        m_fixture->host.clearReceived();
        step.change();
        m_fixture->host.write(request("CONTROL", "CHANGE_OBJECT_VALUE_REQ", "13") + "\n"
                              + request("CONTROL", "MOVE_OBJECT_REQ", "14") + "\n");
        const QByteArray both = R"({"header":{"messageId":13,"messageName":"CHANGE_OBJECT_VALUE_RESP","messageType":"CONTROL"},"payload":)"
                + step.payload + R"(}{"header":{"messageId":14,"messageName":"MOVE_OBJECT_RESP","messageType":"CONTROL"},"payload":)"
                + step.payload + "}";
        QVERIFY(m_fixture->host.waitForBytes(both.size()));
        QCOMPARE(m_fixture->host.received(), both);
    }
}

// Lines that need not be messages. Each is logged exactly as decoded, with a CR and an empty text
// kept as they are.
void tst_IncomingMessages::logLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("message");

    QTest::newRow("envelope") << QByteArray(R"({"header":{}})") << QStringLiteral(R"({"header":{}})");
    QTest::newRow("empty line") << QByteArray() << QString();
    QTest::newRow("CR kept") << QByteArray("abc\r") << QStringLiteral("abc\r");
    QTest::newRow("UTF-8") << QByteArray("gr\xc3\xbc\xc3\x9f") << QString::fromUtf8("gr\xc3\xbc\xc3\x9f");
}

void tst_IncomingMessages::logLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, message);

    QSignalSpy log(&m_fixture->generator, &MessageGenerator::msgReceived);
    const QTime before = QTime::currentTime();
    exchange(line + "\n");
    const QTime after = QTime::currentTime();
    // Two entries are expected, one for the line and one for the marker.
    QCOMPARE(log.count(), 2);
    const QString logged = log.at(0).at(0).toString();
    const QString tail = QStringLiteral("][127.0.0.1:%1]: ").arg(m_fixture->host.portText()) + message;
    QVERIFY2(logged == '[' + before.toString("hh:mm:ss") + tail || logged == '[' + after.toString("hh:mm:ss") + tail,
             qPrintable(logged));
}

// While ignoring is on, a line is still logged but is not passed on raw or answered, and one debug
// line says so. Switching back restores both, so the later exchange adds two log and two raw
// emissions (request and marker), giving a log count of 1 + 2 = 3.
void tst_IncomingMessages::ignoreSwitch()
{
    MessageGenerator &g = m_fixture->generator;
    QSignalSpy log(&g, &MessageGenerator::msgReceived);
    QSignalSpy raw(&g, &MessageGenerator::rawMsgReceived);
    g.setIgnoreMessage(true);
    LogCapture capture;
    const QByteArray req = request("CONTROL", "MOVE_OBJECT_REQ", "8");
    m_fixture->host.write(req + "\n");
    QTRY_COMPARE(log.count(), 1);
    QVERIFY(log.at(0).at(0).toString().endsWith(QString::fromUtf8(req)));
    QCOMPARE(capture.lines(QtDebugMsg), QStringList{"message will be ignored."});
    QCOMPARE(raw.count(), 0);

    g.setIgnoreMessage(false);
    QCOMPARE(exchange(request("CONTROL", "MOVE_OBJECT_REQ", "9") + "\n"), response("MOVE_OBJECT_RESP", "9"));
    QCOMPARE(log.count(), 3);
    QCOMPARE(raw.count(), 2);
}

// A receiver of rawMsgReceived that calls sendMessage during the emission gets its bytes to the
// host before the generator's own response, so the raw signal is emitted before the answer is
// written. The marker's id 424242 is left out so the reply is sent only once.
void tst_IncomingMessages::receiverReplyGoesFirst()
{
    MessageGenerator &g = m_fixture->generator;
    QStringList order;
    connect(&g, &MessageGenerator::msgReceived, this, [&](const QString &) { order << "log"; });
    connect(&g, &MessageGenerator::rawMsgReceived, this, [&](const QString &message) {
        order << "raw";
        if (message.contains("MOVE_OBJECT_REQ") && !message.contains("424242"))
            g.sendMessage(QStringLiteral("plugin reply"));
    });
    QCOMPARE(exchange(request("CONTROL", "MOVE_OBJECT_REQ", "5") + "\n"),
             "plugin reply" + response("MOVE_OBJECT_RESP", "5"));
    // For each line the log emission comes before the raw one.
    QCOMPARE(order, (QStringList{"log", "raw", "log", "raw"}));
}

void tst_IncomingMessages::twoRequestsInOneRead()
{
    // Both lines arrive in one write, so a single read must yield both, answered in the order
    // received.
    QCOMPARE(exchange(request("CONTROL", "MOVE_OBJECT_REQ", "1") + "\n"
                      + request("CONTROL", "ACTION_OBJECT_TRIGGER_REQ", "2") + "\n"),
             response("MOVE_OBJECT_RESP", "1") + response("ACTION_OBJECT_TRIGGER_RESP", "2"));
}

void tst_IncomingMessages::callFromQmlIsHandledLikeALine()
{
    MessageGenerator &g = m_fixture->generator;
    // Invoking onMessageReceived by name, as QML would, takes the same path as a line from the
    // socket. The QVERIFY also checks that the method can be reached through the meta-object
    // system, and the empty exchange only waits for the marker.
    QVERIFY(QMetaObject::invokeMethod(&g, "onMessageReceived",
                                      Q_ARG(QString, QString::fromUtf8(request("CONTROL", "MOVE_OBJECT_REQ", "77")))));
    QCOMPARE(exchange(QByteArray()), response("MOVE_OBJECT_RESP", "77"));
}

// A host that ends its sending side and reads on is answered in full.
void tst_IncomingMessages::halfClosingHostGetsEveryAnswer()
{
    // Every request gets its own answer, and the answers are gathered in order into one expected
    // byte array for the full comparison after the exchange.
    const int count = 5000;
    QByteArray requests;
    QByteArray expected;
    for (int id = 1; id <= count; ++id) {
        requests += request("CONTROL", "MOVE_OBJECT_REQ", QByteArray::number(id)) + "\n";
        expected += response("MOVE_OBJECT_RESP", QByteArray::number(id));
    }
    m_fixture->host.write(requests);
    m_fixture->host.halfClose();
    // Up to a minute is allowed for the volume. Exactly one disconnection must follow, because the
    // generator closes only after answering everything.
    QVERIFY(QTest::qWaitFor([this] { return m_fixture->host.disconnections() == 1; }, 60000));
    // The sizes are compared first so a short reply fails with readable counts; the full
    // comparison uses QVERIFY so the large arrays are not printed.
    QCOMPARE(m_fixture->host.received().size(), expected.size());
    QVERIFY(m_fixture->host.received() == expected);
    QCOMPARE(m_fixture->generator.connected(), false);
}

// What followed the last LF is shown as the last line of its connection; it is
// no message: not passed on, not answered, and not the start of the next line.
void tst_IncomingMessages::unfinishedLineIsOnlyLogged()
{
    const QString source = QStringLiteral("[127.0.0.1:%1]: ").arg(m_fixture->host.port());
    const QByteArray tail = request("CONTROL", "MOVE_OBJECT_REQ", "3");
    // "done" is a complete line, while tail has no LF, so until the connection closes only "done"
    // is logged and passed on.
    m_fixture->host.write("done\n" + tail);
    QTRY_COMPARE(m_events, (QStringList{"log:" + source + "done", "raw:done"}));
    m_fixture->host.closeConnection();
    // On close the generator logs the tail and then reports disconnected, with no raw emission and
    // no answer for the tail.
    QTRY_COMPARE(m_events.size(), 4);
    QCOMPARE(m_events.mid(2), (QStringList{"log:" + source + QString::fromUtf8(tail), "disconnected"}));
    m_events.clear();

    // The reconnect starts a new stream, so IAL-X is not joined to the old tail. The empty
    // exchange shows the tail was never answered on the new connection either.
    QVERIFY(m_fixture->connect());
    m_fixture->host.write("IAL-X\n");
    QTRY_COMPARE(m_events, (QStringList{"connected", "log:" + source + "IAL-X", "raw:IAL-X"}));
    QCOMPARE(exchange(QByteArray()), QByteArray());
}

// A refused connectToHost while connected changes the held host and port,
// not the source of the lines that still arrive on the connection.
void tst_IncomingMessages::logNamesTheConnectionALineCameOn()
{
    // A second listening host whose port the generator is pointed at while still connected.
    // Exactly one warning marks the refusal, the other host sees no connection, and lines on the
    // old connection still carry the old port.
    TestHost other;
    QVERIFY(other.isListening());
    LogCapture refusal;
    m_fixture->generator.connectToHost(QStringLiteral("127.0.0.1"), other.portText());
    QVERIFY(m_fixture->generator.connected());
    m_fixture->host.write("still here\n");
    QTRY_COMPARE(m_events, (QStringList{QStringLiteral("log:[127.0.0.1:%1]: still here").arg(m_fixture->host.port()),
                                        "raw:still here"}));
    QCOMPARE(other.connections(), 0);
    QCOMPARE(refusal.messages(QtWarningMsg).size(), 1);
}

void tst_IncomingMessages::droppedLineIsLogged()
{
    // 16 * 1024 * 1024 + 3 = 16777219 bytes is 3 over the 16777216-byte cap, so that line is
    // dropped. Its length goes out through msgReceived and one warning through Qt's log, nothing
    // is passed on raw, and the lines on either side still come through.
    const QString source = QStringLiteral("log:[127.0.0.1:%1]: ").arg(m_fixture->host.port());
    LogCapture log;
    m_fixture->host.write("before\n" + QByteArray(16 * 1024 * 1024 + 3, 'x') + "\nafter\n");
    // Up to 20 seconds is allowed for moving 16 MiB over loopback.
    QVERIFY(QTest::qWaitFor([this] { return m_events.size() >= 5; }, 20000));
    QCOMPARE(m_events, (QStringList{source + "before", "raw:before",
                                    source + "Incoming line of 16777219 bytes dropped: longer than 16777216 bytes",
                                    source + "after", "raw:after"}));
    QCOMPARE(log.lines(QtWarningMsg), QStringList{"Incoming line longer than 16777216 bytes dropped"});
}

// Runs the same stream once as one write and once with the marks cut across writes.
void tst_IncomingMessages::byteOrderMarkOnlyOpensTheStream_data()
{
    QTest::addColumn<bool>("split");
    QTest::newRow("one write") << false;
    QTest::newRow("marks split over writes") << true;
}

// The stream's own mark is no part of the first line; a mark before a later
// line is the host's text, logged and passed on with it. Qt's parser passes
// over a mark before a document, so both requests are answered.
void tst_IncomingMessages::byteOrderMarkOnlyOpensTheStream()
{
    QFETCH(bool, split);
    const QByteArray bom("\xef\xbb\xbf");
    const QByteArray first = request("CONTROL", "MOVE_OBJECT_REQ", "1");
    const QByteArray second = request("CONTROL", "MOVE_OBJECT_REQ", "2");
    TestHost &host = m_fixture->host;
    // In the split case the first mark arrives one byte alone and two bytes with the first line,
    // and the second mark is cut 2 + 1 around the wait for the first answer, so partial marks must
    // be held across reads. That first answer is cleared, leaving only the second for exchange.
    if (split) {
        host.write(bom.left(1));
        host.write(bom.mid(1) + first + "\n" + bom.left(2));
        QVERIFY(host.waitForBytes(response("MOVE_OBJECT_RESP", "1").size()));
        host.clearReceived();
        host.write(bom.mid(2) + second + "\n");
    } else {
        host.write(bom + first + "\n" + bom + second + "\n");
    }
    QCOMPARE(exchange(QByteArray()), split ? response("MOVE_OBJECT_RESP", "2")
                                           : response("MOVE_OBJECT_RESP", "1") + response("MOVE_OBJECT_RESP", "2"));

    // Whether or not the marks were split, the events must match: the first line is stripped of
    // the stream mark, and the second keeps U+FEFF in both its log and raw text.
    const QString source = QStringLiteral("log:[127.0.0.1:%1]: ").arg(host.port());
    const QString mark(QChar(0xfeff));
    QCOMPARE(m_events.mid(0, 4), (QStringList{source + QString::fromUtf8(first), "raw:" + QString::fromUtf8(first),
                                              source + mark + QString::fromUtf8(second),
                                              "raw:" + mark + QString::fromUtf8(second)}));
}

// Builds a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_IncomingMessages)
#include "tst_incomingmessages.moc"
