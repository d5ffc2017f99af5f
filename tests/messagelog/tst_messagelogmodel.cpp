/*
 * Tests a list model that holds log lines newest first and splits each long line into pieces of at
 * most pieceLength characters, one row per piece. Lines given to append reach the rows in batches,
 * with one rowsInserted and one linesAdded per batch. text() returns every line newest first, each
 * with a line feed, and the tests call it to take pending lines into the rows at once. Each row
 * carries the line's serial (0 for the oldest), the piece's start offset in the line and whether
 * it ends the line. The tests address lines by serial and offset for reading, editing, word and
 * grapheme steps and copying.
 */
#include "logcapture.h"
#include "messagelogmodel.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTextBoundaryFinder>
#include <QtTest>

class tst_MessageLogModel : public QObject
{
    Q_OBJECT

private slots:
    void wholeTextRoundTrip_data();
    void wholeTextRoundTrip();
    void passesModelTester();
    void lineAppendedDuringInsertionKept();
    void oneInsertionPerBatch();
    void longLineInPieces_data();
    void longLineInPieces();
    void textBetween_data();
    void textBetween();
    void trailingCarriageReturnNotShown();
    void edit();
    void replaceAcrossPieces();
    void word_data();
    void word();
    void grapheme_data();
    void grapheme();
    void copyKeepsNewestLinesThatFit_data();
    void copyKeepsNewestLinesThatFit();
    void copyToClipboard();

private:
    static QStringList shownRows(const MessageLogModel &model);
    static void fill(MessageLogModel &model, const QStringList &lines);
};

// Reads each row's display text top to bottom, so a line held in pieces gives several entries and
// the newest line comes first.
QStringList tst_MessageLogModel::shownRows(const MessageLogModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.index(row).data().toString());
    return rows;
}

// Oldest first, taken in at once.
void tst_MessageLogModel::fill(MessageLogModel &model, const QStringList &lines)
{
    for (const QString &line : lines)
        model.append(line);
    // The text() call brings the appended lines into the rows now rather than with the next frame,
    // so the caller can read rows and serials right away.
    model.text();
}

void tst_MessageLogModel::wholeTextRoundTrip_data()
{
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("none") << QStringList();
    QTest::newRow("one empty line") << QStringList{ QString() };
    // Markup, non-Latin text, a NUL, an inner carriage return and a trailing one must all come
    // back unchanged through text().
    QTest::newRow("verbatim") << QStringList{ "<b>x</b>", QString::fromUtf8("Größe ✓ 表"), QString(QChar(0)), "a\rb",
                                              "cr lf\r" };
    QTest::newRow("exactly one piece") << QStringList{ QString(MessageLogModel::pieceLength, QLatin1Char('p')) };
    QTest::newRow("one piece and one character")
        << QStringList{ QString(MessageLogModel::pieceLength + 1, QLatin1Char('p')), "next" };
    // The leading 'a' puts every pair at an odd offset, so any cut at an even offset would split a
    // pair.
    QTest::newRow("surrogate pair at a cut")
        << QStringList{ QLatin1Char('a') + QString::fromUtf8("😀").repeated(MessageLogModel::pieceLength) };
    QTest::newRow("combining accent at a cut")
        << QStringList{ QLatin1Char('a') + QString::fromUtf8("e\u0301").repeated(MessageLogModel::pieceLength) };
}

void tst_MessageLogModel::wholeTextRoundTrip()
{
    QFETCH(QStringList, lines);
    MessageLogModel model;
    QString expected;
    for (const QString &line : qAsConst(lines)) {
        model.append(line);
        // Each new line goes in front, since text() lists the newest line first.
        expected.prepend(line + QLatin1Char('\n'));
    }
    QCOMPARE(model.text(), expected);
    QCOMPARE(model.lineCount(), lines.size());
    // Every cut between pieces falls between two grapheme clusters.
    for (int row = 0; row + 1 < model.rowCount(); ++row) {
        const QModelIndex upper = model.index(row);
        const QModelIndex lower = model.index(row + 1);
        // Only neighbouring rows of the same line have a cut between them; a change of serial is a
        // line boundary.
        if (upper.data(MessageLogModel::SerialRole) != lower.data(MessageLogModel::SerialRole))
            continue;
        // Serials count from 0 for the oldest line, so a serial indexes lines directly.
        const QString line = lines.at(upper.data(MessageLogModel::SerialRole).toInt());
        // The lower piece's start offset is the cut's position in the whole line.
        const int cut = lower.data(MessageLogModel::StartRole).toInt();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
        finder.setPosition(cut);
        QVERIFY2(finder.isAtBoundary(), qPrintable(QString::number(cut)));
        QVERIFY(upper.data().toString().size() <= MessageLogModel::pieceLength);
    }
}

void tst_MessageLogModel::passesModelTester()
{
    MessageLogModel model;
    // The tester checks the model's signals and indexes after every change below and fails the
    // test on any inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The invisible root is not editable, and text between offsets of an empty model is empty.
    QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsEditable));
    QCOMPARE(model.textBetween(0, 0, 0, 5), QString());
    fill(model, { "A", QString(2 * MessageLogModel::pieceLength + 5, QLatin1Char('l')), "B" });
    QVERIFY(model.setData(model.index(0), QStringLiteral("B, edited")));
    QVERIFY(model.replace(1, 3, 4, QStringLiteral("xyz")));
    model.append("C");
    model.text();
    // Six rows: one each for A, B and C, and three pieces for the line of 2×pieceLength+5
    // characters.
    QCOMPARE(model.rowCount(), 6);
}

void tst_MessageLogModel::lineAppendedDuringInsertionKept()
{
    MessageLogModel model;
    bool once = false;
    // The handler appends while the first batch is being inserted; std::exchange lets it do so
    // only once, else every insertion would append again.
    connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, &model, [&] {
        if (!std::exchange(once, true))
            model.append("during");
    });
    model.append("first");
    // QTRY_COMPARE waits, since the line appended during the insertion may reach the rows in a
    // later batch.
    QTRY_COMPARE(model.rowCount(), 2);
    QCOMPARE(model.lineCount(), 2);
    // The line appended inside the handler is newer, so it is shown above "first".
    QCOMPARE(shownRows(model), QStringList({ "during", "first" }));
}

// A burst reaches the view as one insertion at the top, with the next frame.
void tst_MessageLogModel::oneInsertionPerBatch()
{
    MessageLogModel model;
    model.append("old");
    QTRY_COMPARE(model.rowCount(), 1);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy added(&model, &MessageLogModel::linesAdded);
    for (int i = 0; i < 100; ++i)
        model.append(QString::number(i));
    // Right after the burst nothing new is shown; the rows come only with the batch.
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(added.wait());
    QCOMPARE(inserted.count(), 1);
    // The rowsInserted arguments are parent, first and last: rows 0 to 99, all above the old line.
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 99);
    QCOMPARE(added.count(), 1);
    const QStringList rows = shownRows(model);
    QCOMPARE(rows.first(), QStringLiteral("99"));
    QCOMPARE(rows.at(99), QStringLiteral("0"));
    QCOMPARE(rows.last(), QStringLiteral("old"));
    // Serials follow the order of append: "old" is 0, so the newest of the hundred is 100.
    QCOMPARE(model.index(0).data(MessageLogModel::SerialRole).toInt(), 100);
    QCOMPARE(model.index(100).data(MessageLogModel::SerialRole).toInt(), 0);
}

void tst_MessageLogModel::longLineInPieces_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("pieces");

    const QString prefix = QStringLiteral("[10:00:00][127.0.0.1:8095]: ");
    const int limit = MessageLogModel::pieceLength;
    // The prefix does not count toward the first piece: a message of exactly pieceLength
    // characters behind it still fits in one row.
    QTest::newRow("at the limit, with the prefix") << prefix << limit << 1;
    QTest::newRow("one past the limit, with the prefix") << prefix << limit + 1 << 2;
    QTest::newRow("at the limit") << QString() << limit << 1;
    // A message of 3.5×pieceLength needs four pieces, the last one half full.
    QTest::newRow("three and a half pieces") << prefix << 3 * limit + limit / 2 << 4;
}

void tst_MessageLogModel::longLineInPieces()
{
    QFETCH(QString, prefix);
    QFETCH(int, length);
    QFETCH(int, pieces);
    MessageLogModel model;
    QString message;
    // Digits 0 to 9 repeated until the message has exactly length characters.
    for (int i = 0; message.size() < length; ++i)
        message += QString::number(i % 10);
    const QString line = prefix + message;
    fill(model, { "before", line, "after" });
    QCOMPARE(model.text(), "after\n" + line + "\nbefore\n");
    const QStringList rows = shownRows(model);
    // One row each for "after" and "before", plus the pieces between them.
    QCOMPARE(rows.size(), 2 + pieces);
    QCOMPARE(rows.mid(1, pieces).join(QString()), line);
    int start = 0;
    for (int piece = 0; piece < pieces; ++piece) {
        const QModelIndex index = model.index(1 + piece);
        QCOMPARE(index.data(MessageLogModel::SerialRole).toInt(), 1);
        QCOMPARE(index.data(MessageLogModel::StartRole).toInt(), start);
        QCOMPARE(index.data(MessageLogModel::EndsRole).toBool(), piece == pieces - 1);
        // Each piece starts where the previous one ended, so the starts are running sums of the
        // piece lengths.
        start += rows.at(1 + piece).size();
    }
    // The first piece holds the prefix plus at most pieceLength characters of the message.
    QCOMPARE(rows.at(1).size(), std::min(line.size(), prefix.size() + MessageLogModel::pieceLength));
}

void tst_MessageLogModel::textBetween_data()
{
    QTest::addColumn<int>("serialA");
    QTest::addColumn<int>("offsetA");
    QTest::addColumn<int>("serialB");
    QTest::addColumn<int>("offsetB");
    QTest::addColumn<QString>("expected");

    // Shown: "three", "two", "one"; offsets past a line's end take its line feed.
    QTest::newRow("within a line") << 1 << 1 << 1 << 3 << "wo";
    QTest::newRow("nothing") << 1 << 2 << 1 << 2 << "";
    QTest::newRow("down across lines") << 2 << 3 << 0 << 2 << "ee\ntwo\non";
    // Swapping the two ends gives the same text, so the older end may come first or second.
    QTest::newRow("up across lines") << 0 << 2 << 2 << 3 << "ee\ntwo\non";
    QTest::newRow("a line with its line feed") << 1 << 0 << 0 << 0 << "two\n";
    QTest::newRow("to the very end") << 2 << 0 << 0 << 4 << "three\ntwo\none\n";
    // Serials clamp to 0..2 and offsets to the range from 0 to the line's end plus its line feed,
    // so this covers every line.
    QTest::newRow("out of range is clamped") << 9 << -3 << -1 << 99 << "three\ntwo\none\n";
}

void tst_MessageLogModel::textBetween()
{
    QFETCH(int, serialA);
    QFETCH(int, offsetA);
    QFETCH(int, serialB);
    QFETCH(int, offsetB);
    QFETCH(QString, expected);
    MessageLogModel model;
    // Serials: "one" is 0, "two" is 1, "three" is 2.
    fill(model, { "one", "two", "three" });
    QCOMPARE(model.textBetween(serialA, offsetA, serialB, offsetB), expected);
}

void tst_MessageLogModel::trailingCarriageReturnNotShown()
{
    MessageLogModel model;
    // The second line has pieceLength+3 characters with its carriage return, so it fills one piece
    // and leaves "xx\r" for the next.
    fill(model, { "a\rb\r", QString(MessageLogModel::pieceLength + 2, QLatin1Char('x')) + QLatin1Char('\r') });
    QCOMPARE(model.index(2).data(MessageLogModel::ShownRole).toString(), QStringLiteral("a\rb"));
    QCOMPARE(model.index(2).data().toString(), QStringLiteral("a\rb\r"));
    // shownLength counts the line without its trailing carriage return: 3 for "a\rb\r".
    QCOMPARE(model.shownLength(0), 3);
    // Only the last piece of a line loses its carriage return in the drawing.
    QCOMPARE(model.index(1).data(MessageLogModel::ShownRole).toString(), QStringLiteral("xx"));
    // Copied text keeps the carriage return, and offset 9, past the end, adds the line feed.
    QCOMPARE(model.textBetween(0, 0, 0, 9), QStringLiteral("a\rb\r\n"));
}

void tst_MessageLogModel::edit()
{
    MessageLogModel model;
    model.append("A");
    model.append("B");
    QCOMPARE(model.text(), QStringLiteral("B\nA\n"));
    QVERIFY(model.flags(model.index(1)) & Qt::ItemIsEditable);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Row 1 is "A", the older line, since rows run newest first.
    QVERIFY(model.setData(model.index(1), QStringLiteral("A, edited")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1));
    // Setting the same text again succeeds but emits no second dataChanged.
    QVERIFY(model.setData(model.index(1), QStringLiteral("A, edited")));
    QCOMPARE(changed.count(), 1);
    // With two lines there is no row 2, so setData refuses it.
    QVERIFY(!model.setData(model.index(2), QStringLiteral("outside")));

    // An edit stays with its line when lines arrive on top.
    model.append("C");
    model.text();
    // Serial 0 is still "A, edited" although it is now on row 2; "!" goes in at offset 1.
    QVERIFY(model.replace(0, 1, 1, QStringLiteral("!")));
    // Removes offsets 0 to 1 of "B", leaving an empty line.
    QVERIFY(model.replace(1, 0, 1, QString()));
    QCOMPARE(model.text(), QStringLiteral("C\n\nA!, edited\n"));
    // An end past the line's length is refused, not clamped as in textBetween.
    QVERIFY(!model.replace(0, 5, 99, QStringLiteral("past the end")));
}

// Edits in a line held in pieces move the later pieces' offsets with them; a
// range across a cut is not applied.
void tst_MessageLogModel::replaceAcrossPieces()
{
    MessageLogModel model;
    const QString line = QString(MessageLogModel::pieceLength, QLatin1Char('a')) + QStringLiteral("bbb");
    fill(model, { line });
    const int cut = MessageLogModel::pieceLength;
    QCOMPARE(model.index(1).data(MessageLogModel::StartRole).toInt(), cut);
    // The range cut-1 to cut+1 spans both pieces, so nothing is changed.
    QVERIFY(!model.replace(0, cut - 1, cut + 1, QStringLiteral("x")));
    // Typing at the cut goes into the piece that starts there.
    QVERIFY(model.replace(0, cut, cut, QStringLiteral("X")));
    QCOMPARE(model.index(1).data().toString(), QStringLiteral("Xbbb"));
    // Removing two characters from the first piece pulls the second piece's start back by two.
    QVERIFY(model.replace(0, 0, 2, QString()));
    QCOMPARE(model.index(1).data(MessageLogModel::StartRole).toInt(), cut - 2);
    QCOMPARE(model.text(), line.mid(2).insert(cut - 2, QLatin1Char('X')) + QLatin1Char('\n'));
    // shownLength is the whole line's length over all its pieces: one character added, two
    // removed.
    QCOMPARE(model.shownLength(0), line.size() - 1);
}

void tst_MessageLogModel::word_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    // "say hello, world"
    QTest::newRow("inside a word") << 6 << 4 << 9;
    QTest::newRow("at a word's start") << 4 << 4 << 9;
    // A blank counts as a one-character span of its own, from 3 to 4.
    QTest::newRow("on a blank") << 3 << 3 << 4;
    // At the line's end the word before it is taken.
    QTest::newRow("at the end") << 16 << 11 << 16;
}

void tst_MessageLogModel::word()
{
    QFETCH(int, offset);
    QFETCH(int, start);
    QFETCH(int, end);
    MessageLogModel model;
    fill(model, { "say hello, world" });
    QCOMPARE(model.wordStart(0, offset), start);
    QCOMPARE(model.wordEnd(0, offset), end);
}

void tst_MessageLogModel::grapheme_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    // In "a😀b" the pair takes offsets 1 and 2, so "b" is at 3 and the length is 4.
    const QString grinning = QString::fromUtf8("a😀b");
    const QString accent = QString::fromUtf8("ae\u0301b");
    QTest::newRow("plain letters") << "abc" << 1 << 0 << 2;
    QTest::newRow("after a surrogate pair") << grinning << 3 << 1 << 4;
    QTest::newRow("before a surrogate pair") << grinning << 1 << 0 << 3;
    QTest::newRow("inside a surrogate pair") << grinning << 2 << 1 << 3;
    QTest::newRow("after a combining accent") << accent << 3 << 1 << 4;
    QTest::newRow("before a combining accent") << accent << 1 << 0 << 3;
    // Offset 2 lies between "e" and its accent, inside one cluster, so the steps go to its edges 1
    // and 3.
    QTest::newRow("between a letter and its accent") << accent << 2 << 1 << 3;
    // Four regional indicators of two units each make two flags, 1 to 5 and 5 to 9; from 5 the
    // step back takes the first flag and the step forward the second.
    QTest::newRow("two flags") << QString::fromUtf8("a\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7b") << 5 << 1 << 9;
    // Three people joined by zero-width joiners form one cluster of eight units, from 1 to 9.
    QTest::newRow("joined emoji") << QString::fromUtf8("a\U0001F468\u200D\U0001F469\u200D\U0001F467b") << 1 << 0 << 9;
    QTest::newRow("at the start") << grinning << 0 << 0 << 1;
    QTest::newRow("at the end") << grinning << 4 << 3 << 4;
    // Offsets out of range clamp to 0 or the line's length before stepping.
    QTest::newRow("before the start") << grinning << -5 << 0 << 0;
    QTest::newRow("past the end") << grinning << 99 << 4 << 4;
    // From offset 2, after "b", the forward step stays at 2, since the carriage return is not
    // drawn.
    QTest::newRow("trailing carriage return not drawn") << "ab\r" << 2 << 1 << 2;
    // Cut before 10,000 characters, between two pairs: offset 9999 starts the second piece.
    QTest::newRow("across the cut between pieces")
        << QLatin1Char('a') + QString::fromUtf8("😀").repeated(MessageLogModel::pieceLength) << 9999 << 9997 << 10001;
    // "e" with 100 combining marks outside the basic plane: a step within it
    // goes by code point, never into a pair.
    QTest::newRow("cluster longer than the window")
        << QLatin1Char('e') + QString::fromUtf8("\U0001D167").repeated(100) << 101 << 99 << 103;
}

void tst_MessageLogModel::grapheme()
{
    QFETCH(QString, line);
    QFETCH(int, offset);
    QFETCH(int, before);
    QFETCH(int, after);
    MessageLogModel model;
    fill(model, { line });
    QCOMPARE(model.graphemeBefore(0, offset), before);
    QCOMPARE(model.graphemeAfter(0, offset), after);
}

void tst_MessageLogModel::copyKeepsNewestLinesThatFit_data()
{
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("warning");

    // Shown: "ccc", "bbb", "aaa", 4 characters each with the line feed.
    QTest::newRow("everything fits") << qsizetype(12) << "ccc\nbbb\naaa\n" << QString();
    QTest::newRow("one line too many") << qsizetype(11) << "ccc\nbbb\n"
                                       << "The copy of the log holds its newest 2 lines; "
                                          "1 older lines did not fit and were left out.";
    QTest::newRow("not even one") << qsizetype(3) << ""
                                  << "The copy of the log holds its newest 0 lines; "
                                     "3 older lines did not fit and were left out.";
}

void tst_MessageLogModel::copyKeepsNewestLinesThatFit()
{
    QFETCH(qsizetype, limit);
    QFETCH(QString, expected);
    QFETCH(QString, warning);
    MessageLogModel model;
    fill(model, { "aaa", "bbb", "ccc" });
    // text() keeps to the copy limit, leaving out the oldest lines first and warning with both
    // counts.
    model.setCopyLimit(limit);
    LogCapture log;
    QCOMPARE(model.text(), expected);
    QCOMPARE(log.lines(QtWarningMsg), warning.isEmpty() ? QStringList() : QStringList{ warning });
}

void tst_MessageLogModel::copyToClipboard()
{
    MessageLogModel model;
    model.append("A");
    model.append(QStringLiteral("<b>B</b>"));
    model.copyToClipboard();
    // The clipboard gets the markup as plain text, newest line first.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<b>B</b>\nA\n"));
    // From serial 0 offset 1 to serial 1 offset 3: the rest of "<b>B</b>" from offset 3, a line
    // feed, then "A" up to its end without its feed.
    model.copyBetween(0, 1, 1, 3);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("B</b>\nA"));
}

QTEST_MAIN(tst_MessageLogModel)
#include "tst_messagelogmodel.moc"
