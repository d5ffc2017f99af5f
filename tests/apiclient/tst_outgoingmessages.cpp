/*
 * Checks every message the client can send by the exact bytes the test host receives. Each test
 * starts with a fresh, connected ConnectedGenerator from init, and cleanup destroys it, so bytes
 * never carry over between rows. wireBytes runs a row's sender lambda against the generator and
 * compares the host's bytes. envelope builds the expected compact JSON for rows that don't spell
 * it out in full.
 */
#include "connectedgenerator.h"

#include <QJsonDocument>
#include <QtTest>
#include <functional>
#include <limits>

using Sender = std::function<void(MessageGenerator &)>;
// Registers the sender type so a std::function can be a QTest data column.
Q_DECLARE_METATYPE(Sender)

// Every message the client starts, byte for byte as the host receives it.
class tst_OutgoingMessages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wireBytes_data();
    void wireBytes();
    void messagesFollowBackToBack();
    void nothingSentWhileDisconnected();
    void rawMessagesAreLatin1();

private:
    // Created connected in init and destroyed in cleanup around each test function and each data
    // row.
    std::unique_ptr<ConnectedGenerator> m_fixture;
};

namespace {

// Expected bytes of one message: compact JSON with the header keys in alphabetical order,
// messageId 102 in every expectation, and the payload inserted verbatim. No line end follows, so
// messages on the wire run back to back.
QByteArray envelope(const char *type, const char *name, const QByteArray &payload)
{
    return QByteArray(R"({"header":{"messageId":102,"messageName":")") + name
            + R"(","messageType":")" + type + R"("},"payload":)" + payload + "}";
}

} // namespace

void tst_OutgoingMessages::init()
{
    m_fixture = std::make_unique<ConnectedGenerator>();
    QVERIFY(m_fixture->connect());
}

void tst_OutgoingMessages::cleanup()
{
    m_fixture.reset();
}

void tst_OutgoingMessages::wireBytes_data()
{
    QTest::addColumn<Sender>("send");
    QTest::addColumn<QByteArray>("expected");

    auto row = [](const char *tag, Sender send, const QByteArray &expected) {
        QTest::newRow(tag) << send << expected;
    };
    using G = MessageGenerator;

    // The first row of each group spells out the full bytes, which also checks envelope itself.
    row("setting language", [](G &g) { g.sendSettingInfoReq("language"); },
        R"({"header":{"messageId":102,"messageName":"SETTING_INFO_REQ","messageType":"SETTING"},"payload":{"setting":"language"}})");
    row("setting empty", [](G &g) { g.sendSettingInfoReq(""); },
        envelope("SETTING", "SETTING_INFO_REQ", R"({"setting":""})"));
    row("setting with quote, backslash and non-ASCII",
        [](G &g) { g.sendSettingInfoReq(QString::fromUtf8("a\"b\\c\xc3\xa9\t\x01")); },
        envelope("SETTING", "SETTING_INFO_REQ", "{\"setting\":\"a\\\"b\\\\c\xc3\xa9\\t\\u0001\"}"));

    row("video streaming 5000", [](G &g) { g.sendStartVideoStreaming("5000"); },
        R"({"header":{"messageId":102,"messageName":"START_VIDEO_STREAMING_REQ","messageType":"VIDEO"},"payload":{"port":5000}})");
    // The port text is converted to an int. Text that is not a number, empty text or a value
    // beyond int range (2147483648) gives 0, while 70000 and -5 are sent as given, with no
    // port-range check.
    row("video streaming abc", [](G &g) { g.sendStartVideoStreaming("abc"); },
        envelope("VIDEO", "START_VIDEO_STREAMING_REQ", R"({"port":0})"));
    row("video streaming empty", [](G &g) { g.sendStartVideoStreaming(""); },
        envelope("VIDEO", "START_VIDEO_STREAMING_REQ", R"({"port":0})"));
    row("video streaming beyond int", [](G &g) { g.sendStartVideoStreaming("2147483648"); },
        envelope("VIDEO", "START_VIDEO_STREAMING_REQ", R"({"port":0})"));
    row("video streaming above 65535", [](G &g) { g.sendStartVideoStreaming("70000"); },
        envelope("VIDEO", "START_VIDEO_STREAMING_REQ", R"({"port":70000})"));
    row("video streaming negative", [](G &g) { g.sendStartVideoStreaming("-5"); },
        envelope("VIDEO", "START_VIDEO_STREAMING_REQ", R"({"port":-5})"));

    // Without updateVideoAction the action is 0; each update is kept and sent by the next request.
    row("video action initial", [](G &g) { g.sendPerformVideoAction(); },
        envelope("VIDEO", "PERFORM_VIDEO_ACTION_REQ", R"({"videoAction":0})"));
    row("video action 1", [](G &g) { g.updateVideoAction(1); g.sendPerformVideoAction(); },
        R"({"header":{"messageId":102,"messageName":"PERFORM_VIDEO_ACTION_REQ","messageType":"VIDEO"},"payload":{"videoAction":1}})");
    row("video action 7", [](G &g) { g.updateVideoAction(7); g.sendPerformVideoAction(); },
        envelope("VIDEO", "PERFORM_VIDEO_ACTION_REQ", R"({"videoAction":7})"));
    row("video action -1", [](G &g) { g.updateVideoAction(-1); g.sendPerformVideoAction(); },
        envelope("VIDEO", "PERFORM_VIDEO_ACTION_REQ", R"({"videoAction":-1})"));

    row("setup PING", [](G &g) { g.sendSetupMessage("PING", QVariantMap()); },
        R"({"header":{"messageId":102,"messageName":"PING","messageType":"SETUP"},"payload":{}})");
    // A null QVariant inside the map becomes JSON null.
    row("setup FORCE_CHOOSING_UNIT null",
        [](G &g) { g.sendSetupMessage("FORCE_CHOOSING_UNIT", QVariantMap{{"measure", "distance"}, {"unit", QVariant::fromValue(nullptr)}}); },
        R"({"header":{"messageId":102,"messageName":"FORCE_CHOOSING_UNIT","messageType":"SETUP"},"payload":{"measure":"distance","unit":null}})");
    // A hash works like a map and its keys go out sorted: given unit then measure, the payload has
    // measure first. Nested maps are sorted too.
    row("setup hash, keys sorted",
        [](G &g) { g.sendSetupMessage("FORCE_CHOOSING_UNIT", QVariantHash{{"unit", "feet"}, {"measure", "distance"}}); },
        envelope("SETUP", "FORCE_CHOOSING_UNIT", R"({"measure":"distance","unit":"feet"})"));
    row("setup nested", [](G &g) {
            g.sendSetupMessage("X", QVariantMap{{"b", QVariantMap{{"z", 1}, {"a", true}}}, {"a", QVariantList{1, "t", 0.5}}});
        },
        envelope("SETUP", "X", R"({"a":[1,"t",0.5],"b":{"a":true,"z":1}})"));
    // Only a map or hash becomes the payload. A string, even one holding "{}", a number, a list,
    // null or an invalid variant all give an empty object.
    row("setup string payload", [](G &g) { g.sendSetupMessage("PING", QStringLiteral("{}")); },
        envelope("SETUP", "PING", "{}"));
    row("setup number payload", [](G &g) { g.sendSetupMessage("PING", 5); }, envelope("SETUP", "PING", "{}"));
    row("setup list payload", [](G &g) { g.sendSetupMessage("PING", QVariantList{1}); },
        envelope("SETUP", "PING", "{}"));
    row("setup null payload", [](G &g) { g.sendSetupMessage("PING", QVariant::fromValue(nullptr)); },
        envelope("SETUP", "PING", "{}"));
    row("setup invalid payload", [](G &g) { g.sendSetupMessage("PING", QVariant()); },
        envelope("SETUP", "PING", "{}"));
    row("setup empty name", [](G &g) { g.sendSetupMessage("", QVariantMap()); }, envelope("SETUP", "", "{}"));

    // visibleTime goes out under the key visible, and the sorted keys put backColor first.
    row("free text", [](G &g) { g.sendCreateFreeText("Test", 10, 20, 5, "Yellow", "Black"); },
        R"({"header":{"messageId":102,"messageName":"CREATE_FREE_TEXT","messageType":"OSD"},"payload":{"backColor":"Black","text":"Test","textColor":"Yellow","visible":5,"x":10,"y":20}})");
    // Negative coordinates, zero time and any colour name pass unchecked.
    row("free text odd values", [](G &g) { g.sendCreateFreeText("", -3, -4, 0, "Mauve", ""); },
        envelope("OSD", "CREATE_FREE_TEXT", R"({"backColor":"","text":"","textColor":"Mauve","visible":0,"x":-3,"y":-4})"));

    row("object spinBox", [](G &g) { g.sendObjectValue("spinBox1", "42"); },
        R"({"header":{"messageId":102,"messageName":"OBJECT_STATUS_IND","messageType":"MONITORING"},"payload":{"object":"spinBox1","value":42}})");
    const char *ind = "OBJECT_STATUS_IND";
    // Leading and trailing whitespace around the object name is dropped.
    row("object simplified", [](G &g) { g.sendObjectValue("  spinBox1 \t", "42"); },
        envelope("MONITORING", ind, R"({"object":"spinBox1","value":42})"));
    // The value's type follows the object name: spin box names in any letter case, and
    // levelIndicator, send an int. Text that doesn't parse as one (2.5, 2,5, 3000000000) gives 0.
    row("object SPINBOX9 negative", [](G &g) { g.sendObjectValue("SPINBOX9", "-4"); },
        envelope("MONITORING", ind, R"({"object":"SPINBOX9","value":-4})"));
    row("object levelIndicator fraction", [](G &g) { g.sendObjectValue("levelIndicator1", "2.5"); },
        envelope("MONITORING", ind, R"({"object":"levelIndicator1","value":0})"));
    row("object spinBox comma", [](G &g) { g.sendObjectValue("spinBox1", "2,5"); },
        envelope("MONITORING", ind, R"({"object":"spinBox1","value":0})"));
    row("object spinBox beyond int", [](G &g) { g.sendObjectValue("spinBox1", "3000000000"); },
        envelope("MONITORING", ind, R"({"object":"spinBox1","value":0})"));
    // A switch sends a bool that is true only for the exact text true; True, 1 and "true " all
    // give false.
    row("object switch true", [](G &g) { g.sendObjectValue("switch1", "true"); },
        envelope("MONITORING", ind, R"({"object":"switch1","value":true})"));
    row("object switch True", [](G &g) { g.sendObjectValue("switch1", "True"); },
        envelope("MONITORING", ind, R"({"object":"switch1","value":false})"));
    row("object switch 1", [](G &g) { g.sendObjectValue("switch1", "1"); },
        envelope("MONITORING", ind, R"({"object":"switch1","value":false})"));
    row("object switch true space", [](G &g) { g.sendObjectValue("switch1", "true "); },
        envelope("MONITORING", ind, R"({"object":"switch1","value":false})"));
    // switchSpinBox gets an int, so the spin box match wins over the switch match.
    row("object spinbox before switch", [](G &g) { g.sendObjectValue("switchSpinBox", "5"); },
        envelope("MONITORING", ind, R"({"object":"switchSpinBox","value":5})"));
    // Other names, an empty one included, send the value text as a string.
    row("object slider", [](G &g) { g.sendObjectValue("slider1", "40"); },
        envelope("MONITORING", ind, R"({"object":"slider1","value":"40"})"));
    row("object dropdown", [](G &g) { g.sendObjectValue("dropdown1", "40"); },
        envelope("MONITORING", ind, R"({"object":"dropdown1","value":"40"})"));
    row("object label empty", [](G &g) { g.sendObjectValue("label1", ""); },
        envelope("MONITORING", ind, R"({"object":"label1","value":""})"));
    row("object empty name", [](G &g) { g.sendObjectValue("", "7"); },
        envelope("MONITORING", ind, R"({"object":"","value":"7"})"));
    // Inner whitespace runs in the name collapse to one space, while the value keeps its spaces.
    row("object two words", [](G &g) { g.sendObjectValue("my  \t label", " x "); },
        envelope("MONITORING", ind, R"({"object":"my label","value":" x "})"));

    const char *meter = "METER_COUNTER_STATUS_IND";
    // Meter and inclination values are doubles with a comma taken as the decimal point: 12,5 gives
    // 12.5 and 3,0 prints as 3. Text with both separators, like 1,000.5, or with no number at all
    // gives 0.
    row("meter 12,5", [](G &g) { g.sendMeterCounterValue("12,5", "meter", true); },
        envelope("MONITORING", meter, R"({"isLateral":true,"unit":"meter","value":12.5})"));
    row("meter 12.5", [](G &g) { g.sendMeterCounterValue("12.5", "", false); },
        envelope("MONITORING", meter, R"({"isLateral":false,"unit":"","value":12.5})"));
    row("meter 3,0", [](G &g) { g.sendMeterCounterValue("3,0", "m", false); },
        envelope("MONITORING", meter, R"({"isLateral":false,"unit":"m","value":3})"));
    row("meter 1,000.5", [](G &g) { g.sendMeterCounterValue("1,000.5", "m", false); },
        envelope("MONITORING", meter, R"({"isLateral":false,"unit":"m","value":0})"));
    row("meter empty", [](G &g) { g.sendMeterCounterValue("", "m", false); },
        envelope("MONITORING", meter, R"({"isLateral":false,"unit":"m","value":0})"));
    row("meter abc", [](G &g) { g.sendMeterCounterValue("abc", "m", false); },
        envelope("MONITORING", meter, R"({"isLateral":false,"unit":"m","value":0})"));

    const char *incl = "INCLINATION_VALUE_STATUS_IND";
    row("inclination -3.25", [](G &g) { g.sendInclinationValue("-3.25", "deg"); },
        envelope("MONITORING", incl, R"({"unit":"deg","value":-3.25})"));
    row("inclination 12,5", [](G &g) { g.sendInclinationValue("12,5", "deg"); },
        envelope("MONITORING", incl, R"({"unit":"deg","value":12.5})"));
    row("inclination 3,0", [](G &g) { g.sendInclinationValue("3,0", "deg"); },
        envelope("MONITORING", incl, R"({"unit":"deg","value":3})"));
    row("inclination 1,000.5", [](G &g) { g.sendInclinationValue("1,000.5", "deg"); },
        envelope("MONITORING", incl, R"({"unit":"deg","value":0})"));
    row("inclination abc", [](G &g) { g.sendInclinationValue("abc", ""); },
        envelope("MONITORING", incl, R"({"unit":"","value":0})"));

    // The same for both senders: what JSON can't carry as a number is sent as 0,
    // the extremes that it can carry are kept.
    const struct
    {
        const char *text;
        const char *value;
    } decimals[] = {
        {"1e400", "0"},
        {"-1e400", "0"},
        {"1,8e308", "0"},
        {"inf", "0"},
        {"-inf", "0"},
        {"nan", "0"},
        {"1e-400", "0"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"-2,5e3", "-2500"},
    };
    // Each text makes one meter row and one inclination row. Overflow, 1e-400, inf and nan give 0;
    // the largest double is kept and printed as 1.7976931348623157e+308; -2,5e3 shows the comma
    // also works with an exponent.
    for (const auto &decimal : decimals) {
        const QString text = QString::fromLatin1(decimal.text);
        const QByteArray value = decimal.value;
        // The text is captured by value because the lambda runs long after this loop iteration
        // ends.
        row(qPrintable("meter " + text), [text](G &g) { g.sendMeterCounterValue(text, "m", true); },
            envelope("MONITORING", meter, R"({"isLateral":true,"unit":"m","value":)" + value + "}"));
        row(qPrintable("inclination " + text), [text](G &g) { g.sendInclinationValue(text, "deg"); },
            envelope("MONITORING", incl, R"({"unit":"deg","value":)" + value + "}"));
    }

    // As with setup messages, only a map becomes the payload; anything else sends {}.
    row("monitoring visibility", [](G &g) { g.sendMonitoringMessage("DYNAMIC_UI_VISIBILITY_IND", QVariantMap{{"visible", true}}); },
        envelope("MONITORING", "DYNAMIC_UI_VISIBILITY_IND", R"({"visible":true})"));
    row("monitoring not a map", [](G &g) { g.sendMonitoringMessage("SHOW_NOTIFICATION_IND", "text"); },
        envelope("MONITORING", "SHOW_NOTIFICATION_IND", "{}"));
    row("monitoring list", [](G &g) { g.sendMonitoringMessage("X", QVariantList{1, 2}); },
        envelope("MONITORING", "X", "{}"));
    row("monitoring null", [](G &g) { g.sendMonitoringMessage("X", QVariant::fromValue(nullptr)); },
        envelope("MONITORING", "X", "{}"));
    row("monitoring empty name", [](G &g) { g.sendMonitoringMessage("", QVariantMap()); },
        envelope("MONITORING", "", "{}"));
    // Nested maps and lists keep their structure, and 3.0 prints as 3.
    row("monitoring nested and null", [](G &g) {
            g.sendMonitoringMessage("OWN_IND", QVariantMap{{"m", QVariantMap{{"k", "v"}}}, {"l", QVariantList{true, 3.0}}, {"n", QVariant::fromValue(nullptr)}});
        },
        envelope("MONITORING", "OWN_IND", R"({"l":[true,3],"m":{"k":"v"},"n":null})"));
    // NaN and infinity inside a map become null.
    row("monitoring not finite", [](G &g) {
            g.sendMonitoringMessage("X", QVariantMap{{"nan", std::numeric_limits<double>::quiet_NaN()}, {"inf", std::numeric_limits<double>::infinity()}});
        },
        envelope("MONITORING", "X", R"({"inf":null,"nan":null})"));
}

void tst_OutgoingMessages::wireBytes()
{
    QFETCH(Sender, send);
    QFETCH(QByteArray, expected);

    send(m_fixture->generator);
    QVERIFY(m_fixture->host.waitForBytes(expected.size()));
    // Let anything sent by mistake after the message arrive too.
    m_fixture->generator.sendMessage(QStringLiteral("|"));
    // The host receives bytes in order, so matching expected followed by | shows nothing came
    // before, inside or after the message.
    QVERIFY(m_fixture->host.waitForBytes(expected.size() + 1));
    QCOMPARE(m_fixture->host.received(), expected + "|");
}

void tst_OutgoingMessages::messagesFollowBackToBack()
{
    MessageGenerator &g = m_fixture->generator;
    g.sendSetupMessage(QStringLiteral("PING"), QVariantMap());
    g.sendSettingInfoReq(QStringLiteral("cameraResolution"));
    // Two messages arrive concatenated, with nothing between them.
    const QByteArray expected = envelope("SETUP", "PING", "{}")
            + envelope("SETTING", "SETTING_INFO_REQ", R"({"setting":"cameraResolution"})");
    QVERIFY(m_fixture->host.waitForBytes(expected.size()));
    QCOMPARE(m_fixture->host.received(), expected);
}

// Sent-and-forgotten: nothing is queued for a later connection.
void tst_OutgoingMessages::nothingSentWhileDisconnected()
{
    MessageGenerator &g = m_fixture->generator;
    g.disconnectFromHost();
    QTRY_COMPARE(m_fixture->host.disconnections(), 1);
    g.sendSettingInfoReq(QStringLiteral("language"));
    g.sendObjectValue(QStringLiteral("switch1"), QStringLiteral("true"));
    g.sendMessage(QStringLiteral("raw"));
    // Nothing from the three sends reaches the host after reconnecting; only the later ! arrives.
    QVERIFY(m_fixture->connect());
    g.sendMessage(QStringLiteral("!"));
    QVERIFY(m_fixture->host.waitForBytes(1));
    QCOMPARE(m_fixture->host.received(), QByteArray("!"));
}

void tst_OutgoingMessages::rawMessagesAreLatin1()
{
    MessageGenerator &g = m_fixture->generator;
    // Raw text goes out converted to Latin-1 with no JSON check. The empty string sends nothing
    // and é becomes byte 0xE9. € becomes ?, and the emoji, two UTF-16 units, becomes two ?, giving
    // the three ? expected.
    g.sendMessage(QString());
    g.sendMessage(QString(QChar(0x00e9)));
    g.sendMessage(QString(QChar(0x20ac)));
    g.sendMessage(QString::fromUtf8("\xf0\x9f\x98\x80"));
    g.sendMessage(QStringLiteral("{\"not\":json"));
    const QByteArray expected = "\xe9" "?" "?" "?" "{\"not\":json";
    QVERIFY(m_fixture->host.waitForBytes(expected.size()));
    QCOMPARE(m_fixture->host.received(), expected);
}

// Runs the tests with a core application and no GUI; the moc output is included because the class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_OutgoingMessages)
#include "tst_outgoingmessages.moc"
