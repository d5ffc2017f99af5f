/*
 * Checks LineFramer, which gathers appended byte chunks and hands out LF-terminated lines as
 * decoded strings while keeping any incomplete tail buffered. The helpers feed chunks one at a
 * time and drain take() after each, recording whole lines and dropped-line lengths, so tests
 * compare exact sequences. Cases cover cuts at every byte position, UTF-8 sequences and byte-order
 * marks split across appends, and a per-line size cap that drops oversize lines. They also cover
 * takeUnfinished for the tail left when a stream ends, after which the framer behaves as on a new
 * stream.
 */
#include "lineframer.h"
#include "logcapture.h"

#include <QtTest>

using Chunks = QList<QByteArray>;
// Registering Chunks as a metatype lets it serve as a QTest data column read with QFETCH.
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
    void unfinishedTail_data();
    void unfinishedTail();
};

namespace {

// Every item take() gives for the chunks: "L:" and a line, "X:" and a dropped line's length.
QStringList items(LineFramer &framer, const Chunks &chunks)
{
    // Draining until Nothing after every append keeps each chunk's lines ahead of the next
    // chunk's, because take() yields only lines already completed.
    QStringList taken;
    for (const QByteArray &chunk : chunks) {
        framer.append(chunk);
        QString line;
        for (;;) {
            const LineFramer::Taken item = framer.take(line);
            if (item == LineFramer::Taken::Nothing)
                break;
            // droppedLength is read right after Dropped is returned, while it still describes that
            // line.
            taken << (item == LineFramer::Taken::Line ? "L:" + line
                                                      : "X:" + QString::number(framer.droppedLength()));
        }
    }
    return taken;
}

// Feeds each chunk and takes every line it completes.
QStringList frame(LineFramer &framer, const Chunks &chunks)
{
    QStringList lines;
    for (const QString &item : items(framer, chunks)) {
        if (item.startsWith(QLatin1String("L:")))
            lines << item.mid(2);
    }
    return lines;
}

// The expected characters are built from code points, so the tables compare decoded text against
// the raw bytes they feed in.
const QString eAcute = QString(QChar(0x00e9));
const QString mark = QString(QChar(0xfeff));

} // namespace

// pending is the number of bytes left buffered after the last append; "one\ntwo\nthree\nfo" leaves
// the 2 bytes of "fo".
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
    // The explicit size of 7 is needed because the embedded NUL would end a plain C string. The
    // final "D" has no LF, so it stays pending as 1 byte.
    QTest::newRow("NUL stays in its line, later lines kept")
            << Chunks{QByteArray("A\0B\nC\nD", 7)}
            << QStringList{QString::fromUtf8("A\0B", 3), "C"} << 1;
    // Only the stream's own mark goes; a later one is the sender's text.
    QTest::newRow("mark at the stream start dropped") << Chunks{"\xef\xbb\xbf" "a\n"} << QStringList{"a"} << 0;
    // The start mark goes even when its three bytes come in separate appends. Only one mark goes,
    // so a doubled mark leaves one U+FEFF.
    QTest::newRow("mark at the stream start split over appends")
            << Chunks{"\xef", "\xbb", "\xbf" "a\n"} << QStringList{"a"} << 0;
    QTest::newRow("second mark at the stream start kept")
            << Chunks{"\xef\xbb\xbf\xef\xbb\xbf" "a\n"} << QStringList{mark + "a"} << 0;
    QTest::newRow("mark at the start of a later line kept")
            << Chunks{"a\n\xef\xbb\xbf" "b\n\xef\xbb\xbf\xef\xbb\xbf\n"}
            << QStringList{"a", mark + "b", mark + mark} << 0;
    // Only the very first bytes of the stream count as its start, so after an empty first line a
    // mark is text.
    QTest::newRow("mark after an empty first line kept")
            << Chunks{"\n", "\xef\xbb\xbf" "b\n"} << QStringList{"", mark + "b"} << 0;
    QTest::newRow("mark inside a line kept") << Chunks{"a\xef\xbb\xbf" "b\n"} << QStringList{"a" + mark + "b"} << 0;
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

// takeLine hands out lines in arrival order: "b", completed by the second append, comes before "c"
// from that same append, and the framer is empty afterwards.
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

// Streams whose lines, marks or multi-byte characters can be cut in the middle.
void tst_LineFramer::cutAnywhereGivesTheSameLines_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::newRow("multi-byte text") << QByteArray("\xc3\xa9t\xc3\xa9\n\xe2\x82\xac 5\r\n\n\xf0\x9f\x98\x80\nend");
    QTest::newRow("NUL and LF mixed") << QByteArray("\0\n\0\0x\n\n\0", 9);
    QTest::newRow("marks") << QByteArray("\xef\xbb\xbf" "a\n\xef\xbb\xbf\xef\xbb\xbf\n\xef\xbb\xbf");
}

// Every way of cutting the stream into three consecutive chunks, empty ones included, must give
// the same lines and pending size as one whole append. For an n-byte stream that is (n+1)(n+2)/2
// framers.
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

// The lengths count the bytes before the LF: "123456789" is 9 against a cap of 8. A line spread
// over appends reports its whole length, e.g. 4 + 5 + 3 + 3 = 15 and 9 + 10 + 10 = 29.
void tst_LineFramer::oversizedLine_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("taken");

    // With a cap of 8 bytes.
    QTest::newRow("at the cap is kept") << Chunks{"12345678\nx\n"} << QStringList{"L:12345678", "L:x"};
    QTest::newRow("unterminated at the cap waits") << Chunks{"12345678", "\nx\n"}
                                                   << QStringList{"L:12345678", "L:x"};
    QTest::newRow("over the cap in one append") << Chunks{"123456789\nx\n"} << QStringList{"X:9", "L:x"};
    QTest::newRow("over the cap, unterminated, then LF")
            << Chunks{"a\n1234", "56789", "abc", "def\nx\n"} << QStringList{"L:a", "X:15", "L:x"};
    QTest::newRow("over the cap, several appends skipped")
            << Chunks{"123456789", "0123456789", "0123456789", "\nnext\n"} << QStringList{"X:29", "L:next"};
    QTest::newRow("two oversized lines") << Chunks{"123456789\n", "abcdefghi", "\nok\n"}
                                         << QStringList{"X:9", "X:9", "L:ok"};
}

// pendingSize must stay within the cap after every chunk, so an oversize line's bytes are not held
// while it goes on. Each dropped line logs exactly one warning, however many appends it spanned.
void tst_LineFramer::oversizedLine()
{
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, taken);

    LogCapture log;
    LineFramer framer(8);
    QStringList all;
    for (const QByteArray &chunk : chunks) {
        all += items(framer, {chunk});
        QVERIFY(framer.pendingSize() <= 8);
    }
    QCOMPARE(all, taken);
    QStringList expected;
    for (const QString &item : taken) {
        if (item.startsWith("X:"))
            expected << QStringLiteral("Incoming line longer than 8 bytes dropped");
    }
    QCOMPARE(log.lines(QtWarningMsg), expected);
}

// A tail exactly at the cap is still a line, while a tail over it reports its whole length, 5 + 4
// + 2 = 11.
void tst_LineFramer::unfinishedTail_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QString>("unfinished");

    // With a cap of 8 bytes.
    QTest::newRow("nothing after the last LF") << Chunks{"a\n"} << QString();
    QTest::newRow("nothing at all") << Chunks{} << QString();
    QTest::newRow("a tail") << Chunks{"a\nPA", "RT"} << QStringLiteral("L:PART");
    QTest::newRow("a tail at the cap") << Chunks{"12345678"} << QStringLiteral("L:12345678");
    QTest::newRow("UTF-8 tail") << Chunks{"caf\xc3", "\xa9"} << "L:caf" + eAcute;
    QTest::newRow("a tail over the cap") << Chunks{"12345", "6789", "ab"} << QStringLiteral("X:11");
    QTest::newRow("a tail that starts the stream drops its mark") << Chunks{"\xef\xbb\xbf" "ab"} << QStringLiteral("L:ab");
    QTest::newRow("a later tail keeps its mark") << Chunks{"a\n\xef\xbb\xbf" "b"} << "L:" + mark + "b";
}

// The tail is taken once; the framer then starts afresh, as on a new
// connection, whose own mark goes again.
void tst_LineFramer::unfinishedTail()
{
    QFETCH(Chunks, chunks);
    QFETCH(QString, unfinished);

    LogCapture log;
    LineFramer framer(8);
    items(framer, chunks);
    QString line;
    // Whatever it returns, takeUnfinished empties the buffer, and a second call finds Nothing.
    const LineFramer::Taken item = framer.takeUnfinished(line);
    QString got;
    if (item == LineFramer::Taken::Line)
        got = "L:" + line;
    else if (item == LineFramer::Taken::Dropped)
        got = "X:" + QString::number(framer.droppedLength());
    QCOMPARE(got, unfinished);
    QCOMPARE(framer.pendingSize(), 0);
    QVERIFY(framer.takeUnfinished(line) == LineFramer::Taken::Nothing);

    // Afterwards the framer behaves as on a new stream: the leading mark is dropped again, while
    // the mark after the first line stays.
    QCOMPARE(items(framer, {"\xef\xbb\xbf" "IAL-X\n\xef\xbb\xbf\n"}), (QStringList{"L:IAL-X", "L:" + mark}));
}

// Builds a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_LineFramer)
#include "tst_lineframer.moc"
