#include "lineframer.h"
#include "logcapture.h"

#include <QtTest>

using Chunks = QList<QByteArray>;
Q_DECLARE_METATYPE(Chunks)

class tst_LineFramer : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void linesOfOneAppendComeBeforeTheNext();
    void cutAnywhereGivesTheSameLines_data();
    void cutAnywhereGivesTheSameLines();
    void oversizedLine_data();
    void oversizedLine();
};

namespace {

// Feeds each chunk and takes every line it completes.
QStringList frame(LineFramer &framer, const Chunks &chunks)
{
    QStringList lines;
    for (const QByteArray &chunk : chunks) {
        framer.append(chunk);
        QString line;
        while (framer.takeLine(line))
            lines << line;
    }
    return lines;
}

const QString eAcute = QString(QChar(0x00e9));

} // namespace

void tst_LineFramer::framing_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("pending");

    QTest::newRow("lines split across appends, an empty line") << Chunks{"A\nB", "C\n\nD\n"}
                                    << QStringList{"A", "BC", "", "D"} << 0;
    QTest::newRow("no LF only buffers") << Chunks{"abc", "def"} << QStringList{} << 6;
    QTest::newRow("single LF on empty buffer") << Chunks{"\n"} << QStringList{""} << 0;
    QTest::newRow("CR LF keeps the CR") << Chunks{"abc\r\n"} << QStringList{"abc\r"} << 0;
    QTest::newRow("several lines, tail waits") << Chunks{"one\ntwo\nthree\nfo"}
                                               << QStringList{"one", "two", "three"} << 2;
    QTest::newRow("empty append changes nothing") << Chunks{"ab", "", QByteArray(), "c\n"}
                                                  << QStringList{"abc"} << 0;
    QTest::newRow("leading LF gives an empty line") << Chunks{"\nx\n"} << QStringList{"", "x"} << 0;
    QTest::newRow("UTF-8 within one append") << Chunks{"caf\xc3\xa9\n"}
                                             << QStringList{"caf" + eAcute} << 0;
    QTest::newRow("UTF-8 split over two appends") << Chunks{"caf\xc3", "\xa9\n"}
                                                  << QStringList{"caf" + eAcute} << 0;
    QTest::newRow("4-byte UTF-8 split three ways")
            << Chunks{"\xf0\x9f", "\x98", "\x80!\n"}
            << QStringList{QString::fromUtf8("\xf0\x9f\x98\x80!")} << 0;
    QTest::newRow("invalid UTF-8 becomes U+FFFD") << Chunks{"a\xff" "b\n"}
                                                  << QStringList{QString("a") + QChar(0xfffd) + "b"} << 0;
    QTest::newRow("NUL stays in its line, later lines kept")
            << Chunks{QByteArray("A\0B\nC\nD", 7)}
            << QStringList{QString::fromUtf8("A\0B", 3), "C"} << 1;
}

void tst_LineFramer::framing()
{
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, lines);
    QFETCH(int, pending);

    LineFramer framer;
    QCOMPARE(frame(framer, chunks), lines);
    QCOMPARE(framer.pendingSize(), pending);
}

void tst_LineFramer::linesOfOneAppendComeBeforeTheNext()
{
    LineFramer framer;
    framer.append("a\nb");
    QString line;
    QVERIFY(framer.takeLine(line));
    QCOMPARE(line, QStringLiteral("a"));
    framer.append("\nc\n");
    QVERIFY(framer.takeLine(line));
    QCOMPARE(line, QStringLiteral("b"));
    QVERIFY(framer.takeLine(line));
    QCOMPARE(line, QStringLiteral("c"));
    QVERIFY(!framer.takeLine(line));
}

void tst_LineFramer::cutAnywhereGivesTheSameLines_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::newRow("multi-byte text") << QByteArray("\xc3\xa9t\xc3\xa9\n\xe2\x82\xac 5\r\n\n\xf0\x9f\x98\x80\nend");
    QTest::newRow("NUL and LF mixed") << QByteArray("\0\n\0\0x\n\n\0", 9);
}

void tst_LineFramer::cutAnywhereGivesTheSameLines()
{
    QFETCH(QByteArray, stream);
    LineFramer whole;
    const QStringList expected = frame(whole, {stream});
    for (int cut = 0; cut <= stream.size(); ++cut) {
        for (int second = cut; second <= stream.size(); ++second) {
            LineFramer framer;
            const QStringList lines = frame(framer, {stream.left(cut), stream.mid(cut, second - cut),
                                                     stream.mid(second)});
            QCOMPARE(lines, expected);
            QCOMPARE(framer.pendingSize(), whole.pendingSize());
        }
    }
}

void tst_LineFramer::oversizedLine_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("warnings");

    // With a cap of 8 bytes.
    QTest::newRow("at the cap is kept") << Chunks{"12345678\nx\n"} << QStringList{"12345678", "x"} << 0;
    QTest::newRow("unterminated at the cap waits") << Chunks{"12345678", "\nx\n"}
                                                   << QStringList{"12345678", "x"} << 0;
    QTest::newRow("over the cap in one append") << Chunks{"123456789\nx\n"} << QStringList{"x"} << 1;
    QTest::newRow("over the cap, unterminated, then LF")
            << Chunks{"a\n1234", "56789", "abc", "def\nx\n"} << QStringList{"a", "x"} << 1;
    QTest::newRow("over the cap, several appends skipped")
            << Chunks{"123456789", "0123456789", "0123456789", "\nnext\n"} << QStringList{"next"} << 1;
    QTest::newRow("two oversized lines") << Chunks{"123456789\n", "abcdefghi", "\nok\n"}
                                         << QStringList{"ok"} << 2;
}

void tst_LineFramer::oversizedLine()
{
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, lines);
    QFETCH(int, warnings);

    LogCapture log;
    LineFramer framer(8);
    QStringList taken;
    for (const QByteArray &chunk : chunks) {
        taken += frame(framer, {chunk});
        QVERIFY(framer.pendingSize() <= 8);
    }
    QCOMPARE(taken, lines);
    QStringList expected;
    for (int i = 0; i < warnings; ++i)
        expected << QStringLiteral("Incoming line longer than 8 bytes dropped");
    QCOMPARE(log.lines(QtWarningMsg), expected);
}

QTEST_GUILESS_MAIN(tst_LineFramer)
#include "tst_lineframer.moc"
