/*
 * Checks a fast header scanner against ParsedHeader, the full parse of the same text, over
 * messages it must accept and messages it must refuse. Every row marked true must be accepted and
 * read to the same type, name and id as the parser. Every row marked false must be refused, even
 * where the parser could read it.
 */
#include "headerreading.h"
#include "messageheaderscanner.h"

#include <QtTest>

// The quick scanner may give up on any message, but what it reads must be
// what the full JSON parser reads.
class tst_MessageHeaderScanner : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithTheParser_data();
    void agreesWithTheParser();
};

void tst_MessageHeaderScanner::agreesWithTheParser_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("scanned");

    auto row = [](const char *tag, const QString &message, bool scanned) {
        QTest::newRow(tag) << message << scanned;
    };
    // Accepted cases include plain and spaced-out messages and a trailing CR. They also include a
    // header that is missing, a string or an array, keys inside nested objects, fields of the
    // wrong JSON type, ids at and beyond the int32 limits, -0 and ids up to 15 digits. Non-ASCII
    // and noncharacter text and repeated keys outside the header are accepted too, and in each
    // case the fields must equal whatever the parser yields.
    row("request", R"({"header":{"messageId":7,"messageName":"MOVE_OBJECT_REQ","messageType":"CONTROL"},"payload":{}})", true);
    row("spaces everywhere", " \t{ \"header\" : { \"messageType\" : \"CONTROL\" , \"messageId\" : -12 } , \"payload\" : [ 1 , 2.5 , true , false , null , { } , [ ] ] } \r\n", true);
    row("trailing CR", "{\"header\":{\"messageType\":\"CONTROL\",\"messageName\":\"X\"}}\r", true);
    row("no header", R"({"payload":{"header":{"messageType":"CONTROL"}}})", true);
    row("header not an object", R"({"header":"CONTROL"})", true);
    row("header an array", R"({"header":[{"messageType":"CONTROL"}]})", true);
    row("nested header ignored", R"({"header":{"inner":{"messageType":"X"},"messageType":"CONTROL"}})", true);
    row("type a number", R"({"header":{"messageType":5,"messageName":true}})", true);
    row("id a string", R"({"header":{"messageId":"7","messageType":"CONTROL"}})", true);
    row("id beyond int32", R"({"header":{"messageId":2147483648}})", true);
    row("id lowest int32", R"({"header":{"messageId":-2147483648}})", true);
    row("id minus zero", R"({"header":{"messageId":-0}})", true);
    row("id 15 digits", R"({"header":{"messageId":999999999999999}})", true);
    row("non-ASCII", QString::fromUtf8("{\"header\":{\"messageName\":\"gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80\"}}"), true);
    row("noncharacter", QString("{\"header\":{\"messageName\":\"") + QChar(0xfffe) + "\"}}", true);
    row("repeated key elsewhere", R"({"payload":{"a":1,"a":2},"header":{"messageType":"CONTROL"}})", true);

    // Refused: any id with a fraction or exponent, or with 16 or more digits (15 digits always fit
    // a double exactly, 16 need not), numbers JSON forbids such as 01, -, 1. and .5 even where
    // Qt's parser takes them, any escape sequence, control characters, a lone surrogate, a byte
    // order mark, repeated header or header keys, and anything that is not one complete object.
    row("id 7.0", R"({"header":{"messageId":7.0}})", false);
    row("id 7.5", R"({"header":{"messageId":7.5}})", false);
    row("id with exponent", R"({"header":{"messageId":7e0}})", false);
    row("id 16 digits", R"({"header":{"messageId":9999999999999999}})", false);
    row("id of 30 digits", R"({"header":{"messageId":999999999999999999999999999999}})", false);
    // The digit limit applies to every number in the message, not only the id.
    row("payload number of 30 digits", R"({"payload":[123456789012345678901234567890],"header":{}})", false);
    row("id 1e400", R"({"header":{"messageId":1e400}})", false);
    row("leading zero", R"({"header":{"messageId":01}})", false);
    row("lone minus", R"({"header":{"messageId":-}})", false);
    row("Qt's 1.", R"({"header":{"messageId":1.}})", false);
    row("Qt's .5", R"({"header":{"messageId":.5}})", false);
    row("escape in name", R"({"header":{"messageName":"MOVE\u005fOBJECT_REQ","messageType":"CONTROL"}})", false);
    row("escaped type", R"({"header":{"messageType":"\u0043ONTROL"}})", false);
    row("escaped key", R"({"header":{"message\u0054ype":"CONTROL"}})", false);
    row("control character", QString("{\"header\":{\"messageName\":\"a") + QChar(1) + "\"}}", false);
    row("NUL after the object", QString("{\"header\":{}}") + QChar(0), false);
    row("lone surrogate", QString("{\"header\":{\"messageName\":\"") + QChar(0xd800) + "\"}}", false);
    row("repeated header", R"({"header":{"messageType":"A"},"header":{"messageType":"CONTROL"}})", false);
    row("repeated type", R"({"header":{"messageType":"A","messageType":"CONTROL"}})", false);
    row("repeated id", R"({"header":{"messageId":1,"messageId":2}})", false);
    row("trailing comma", R"({"header":{"messageId":7,}})", false);
    row("garbage after", R"({"header":{}}x)", false);
    row("two objects", R"({"header":{}}{"header":{}})", false);
    row("array root", R"([{"header":{"messageType":"CONTROL"}}])", false);
    row("not JSON", "hello", false);
    row("empty", "", false);
    row("byte order mark", QString(QChar(0xfeff)) + R"({"header":{}})", false);
    row("truncated", R"({"header":{"messageType":"CONT)", false);
    row("bad literal", R"({"header":{"messageType":tru}})", false);
    // Seventy nested arrays inside the object are refused.
    row("deep nesting", "{\"a\":" + QString(70, '[') + QString(70, ']') + "}", false);
}

void tst_MessageHeaderScanner::agreesWithTheParser()
{
    QFETCH(QString, message);
    QFETCH(bool, scanned);

    MessageHeader header;
    // The verdict must match the row exactly, in both directions.
    QCOMPARE(MessageHeaderScanner::scan(message, header), scanned);
    // Only an accepted scan is compared; after a refusal the header's contents are not looked at.
    if (scanned) {
        const ParsedHeader parsed = ParsedHeader::parse(message);
        QCOMPARE(header.type.toString(), parsed.type);
        QCOMPARE(header.name.toString(), parsed.name);
        QCOMPARE(header.id, parsed.id);
    }
}

QTEST_GUILESS_MAIN(tst_MessageHeaderScanner)
#include "tst_messageheaderscanner.moc"
