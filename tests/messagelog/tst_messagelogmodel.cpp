#include "messagelogmodel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

class tst_MessageLogModel : public QObject
{
    Q_OBJECT

private slots:
    void wholeTextRoundTrip_data();
    void wholeTextRoundTrip();
    void oneInsertionPerBatch();
    void longLineInPieces();
    void edit();
    void copyToClipboard();

private:
    static QStringList shownRows(const MessageLogModel &model);
};

QStringList tst_MessageLogModel::shownRows(const MessageLogModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.index(row).data().toString());
    return rows;
}

void tst_MessageLogModel::wholeTextRoundTrip_data()
{
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("none") << QStringList();
    QTest::newRow("one empty line") << QStringList{ QString() };
    QTest::newRow("verbatim") << QStringList{ "<b>x</b>", QString::fromUtf8("Größe ✓ 表"), QString(QChar(0)), "a\rb" };
    QTest::newRow("exactly one piece") << QStringList{ QString(MessageLogModel::pieceLength, QLatin1Char('p')) };
    QTest::newRow("one piece and one character")
        << QStringList{ QString(MessageLogModel::pieceLength + 1, QLatin1Char('p')), "next" };
    // A surrogate pair that would straddle a piece boundary stays in one piece.
    QTest::newRow("surrogate pair at a boundary")
        << QStringList{ QLatin1Char('a') + QString::fromUtf8("😀").repeated(MessageLogModel::pieceLength) };
}

void tst_MessageLogModel::wholeTextRoundTrip()
{
    QFETCH(QStringList, lines);
    MessageLogModel model;
    QString expected;
    for (const QString &line : qAsConst(lines)) {
        model.append(line);
        expected.prepend(line + QLatin1Char('\n'));
    }
    QCOMPARE(model.text(), expected);
    QCOMPARE(model.lineCount(), lines.size());
    for (const QString &row : shownRows(model)) {
        QVERIFY(row.size() <= MessageLogModel::pieceLength);
        QVERIFY(row.isEmpty() || !row.back().isHighSurrogate());
    }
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
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(added.wait());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 99);
    QCOMPARE(added.count(), 1);
    const QStringList rows = shownRows(model);
    QCOMPARE(rows.first(), QStringLiteral("99"));
    QCOMPARE(rows.at(99), QStringLiteral("0"));
    QCOMPARE(rows.last(), QStringLiteral("old"));
}

void tst_MessageLogModel::longLineInPieces()
{
    MessageLogModel model;
    QString line;
    for (int i = 0; line.size() < 3 * MessageLogModel::pieceLength; ++i)
        line += QString::number(i) + QLatin1Char(' ');
    model.append(line);
    model.append("after");
    QCOMPARE(model.text(), "after\n" + line + '\n');
    const QStringList rows = shownRows(model);
    QCOMPARE(rows.size(), 1 + (line.size() + MessageLogModel::pieceLength - 1) / MessageLogModel::pieceLength);
    QCOMPARE(rows.first(), QStringLiteral("after"));
    QCOMPARE(rows.mid(1).join(QString()), line);
}

void tst_MessageLogModel::edit()
{
    MessageLogModel model;
    model.append("A");
    model.append("B");
    QCOMPARE(model.text(), QStringLiteral("B\nA\n"));
    QVERIFY(model.flags(model.index(1)) & Qt::ItemIsEditable);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(1), QStringLiteral("A, edited")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1));
    QVERIFY(model.setData(model.index(1), QStringLiteral("A, edited")));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!model.setData(model.index(2), QStringLiteral("outside")));

    model.append("C");
    QCOMPARE(model.text(), QStringLiteral("C\nB\nA, edited\n"));
}

void tst_MessageLogModel::copyToClipboard()
{
    MessageLogModel model;
    model.append("A");
    model.append(QStringLiteral("<b>B</b>"));
    model.copyToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<b>B</b>\nA\n"));
}

QTEST_MAIN(tst_MessageLogModel)
#include "tst_messagelogmodel.moc"
