#include "logcapture.h"
#include "tcpclient.h"
#include "testhost.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr qint64 writeBacklogCap = 1024 * 1024;
constexpr int maxLineLength = 1024 * 1024;
} // namespace

class tst_TcpClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void connectAndDisconnect();
    void failedAttemptRaisesNothing();
    void sendOnlyWhileConnected();
    void sendThenDisconnectIsNotTransmitted();
    void linesSplitAcrossReads();
    void characterSplitBetweenReads();
    void nulKeepsTheRestOfTheRead();
    void partialLineEndsWithItsConnection_data();
    void partialLineEndsWithItsConnection();
    void oversizedLineIsDropped_data();
    void oversizedLineIsDropped();
    void receiverMaySendWhileLinesAreFramed();
    void disconnectingReceiverKeepsTheOrder_data();
    void disconnectingReceiverKeepsTheOrder();
    void answersWaitForAHostThatDoesNotRead();
    void heldLinesDoNotReachTheNextConnection();
    void halfClosingHostGetsEveryAnswer_data();
    void halfClosingHostGetsEveryAnswer();
    void heldLinesGoOutWhateverEndsTheConnection_data();
    void heldLinesGoOutWhateverEndsTheConnection();

private:
    bool connectClient();
    bool waitForDisconnected();
    void answerEveryLine(int answerSize = 1024);
    bool holdReading(int count, int answerSize = 1024);
    bool waitForLines(int count);

    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<TcpClient> m_client;
    std::unique_ptr<QSignalSpy> m_lines;
    // What a receiver connected after all others saw, in order: "L:" and a
    // line, "U:" and an unfinished line, "X:" and a dropped line's length, "D".
    QStringList m_events;
};

void tst_TcpClient::init()
{
    m_host = std::make_unique<TestHost>();
    QVERIFY(m_host->isListening());
    // A small cap and host buffer: a host that does not read holds the client
    // back after a few megabytes rather than some tens of them.
    m_host->setReceiveBufferSize(64 * 1024);
    m_client = std::make_unique<TcpClient>(QStringLiteral("127.0.0.1"), m_host->port());
    m_client->setWriteBacklogCap(writeBacklogCap);
    m_client->setMaxLineLength(maxLineLength);
    m_lines = std::make_unique<QSignalSpy>(m_client.get(), &TcpClient::messageReceived);
    m_events.clear();
    TcpClient *client = m_client.get();
    connect(client, &TcpClient::messageReceived, client, [this](const QString &line) { m_events << "L:" + line; });
    connect(client, &TcpClient::unfinishedLineReceived, client, [this](const QString &text) { m_events << "U:" + text; });
    connect(client, &TcpClient::lineDropped, client, [this](qint64 length) { m_events << "X:" + QString::number(length); });
    connect(client, &TcpClient::disconnected, client, [this] { m_events << "D"; });
}

void tst_TcpClient::cleanup()
{
    m_lines.reset();
    m_client.reset();
    m_host.reset();
}

bool tst_TcpClient::connectClient()
{
    const int before = m_host->connections();
    QSignalSpy connected(m_client.get(), &TcpClient::connected);
    m_client->connectToHost();
    return connected.wait() && QTest::qWaitFor([&] { return m_host->connections() == before + 1; });
}

bool tst_TcpClient::waitForDisconnected()
{
    return QTest::qWaitFor([this] { return m_events.contains("D"); }, 60000);
}

bool tst_TcpClient::waitForLines(int count)
{
    return QTest::qWaitFor([&] { return m_lines->count() >= count; });
}

static QStringList taken(QSignalSpy &spy)
{
    QStringList lines;
    for (const QList<QVariant> &args : spy)
        lines << args.at(0).toString();
    spy.clear();
    return lines;
}

void tst_TcpClient::connectAndDisconnect()
{
    QSignalSpy connected(m_client.get(), &TcpClient::connected);
    QSignalSpy disconnected(m_client.get(), &TcpClient::disconnected);
    QVERIFY(connectClient());
    QCOMPARE(connected.count(), 1);
    m_client->disconnectFromHost();
    QCOMPARE(disconnected.count(), 1);
    m_client->disconnectFromHost();
    QCOMPARE(disconnected.count(), 1);

    QVERIFY(connectClient());
    m_host->closeConnection();
    QVERIFY(disconnected.wait());
    QCOMPARE(connected.count(), 2);
    QCOMPARE(disconnected.count(), 2);
}

void tst_TcpClient::failedAttemptRaisesNothing()
{
    quint16 freePort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    m_client->setPort(freePort);
    QSignalSpy connected(m_client.get(), &TcpClient::connected);
    QSignalSpy disconnected(m_client.get(), &TcpClient::disconnected);
    m_client->connectToHost();
    // Refused at once on loopback; the next attempt, to the host, then succeeds.
    m_client->setPort(m_host->port());
    QVERIFY(QTest::qWaitFor([&] {
        m_client->connectToHost();
        return connected.count() > 0;
    }));
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(m_host->connections(), 1);
}

void tst_TcpClient::sendOnlyWhileConnected()
{
    QSignalSpy connected(m_client.get(), &TcpClient::connected);
    m_client->send("before");
    m_client->connectToHost();
    m_client->send("during");
    QVERIFY(connected.wait());
    m_client->send("one");
    m_client->send("two");
    QVERIFY(m_host->waitForBytes(6));
    QCOMPARE(m_host->received(), QByteArray("onetwo"));
    m_client->disconnectFromHost();
    m_client->send("after");
    QVERIFY(connectClient());
    m_client->send("!");
    QVERIFY(m_host->waitForBytes(7));
    QCOMPARE(m_host->received(), QByteArray("onetwo!"));
}

void tst_TcpClient::sendThenDisconnectIsNotTransmitted()
{
    QVERIFY(connectClient());
    m_client->send("lost");
    m_client->disconnectFromHost();
    QTRY_COMPARE(m_host->disconnections(), 1);
    QCOMPARE(m_host->received(), QByteArray());
}

void tst_TcpClient::linesSplitAcrossReads()
{
    QVERIFY(connectClient());
    m_host->write("A\nB");
    QVERIFY(waitForLines(1));
    QCOMPARE(taken(*m_lines), QStringList{"A"});
    m_host->write("C\n\nD\r\n");
    QVERIFY(waitForLines(3));
    QCOMPARE(taken(*m_lines), (QStringList{"BC", "", "D\r"}));
}

// The first read ends inside the character; the line must still say the same.
void tst_TcpClient::characterSplitBetweenReads()
{
    QVERIFY(connectClient());
    m_host->write("first\nsplit \xe2\x82");
    QVERIFY(waitForLines(1));
    m_host->write("\xac sign\n");
    QVERIFY(waitForLines(2));
    QCOMPARE(taken(*m_lines), (QStringList{"first", QString::fromUtf8("split \xe2\x82\xac sign")}));
}

void tst_TcpClient::nulKeepsTheRestOfTheRead()
{
    QVERIFY(connectClient());
    m_host->write(QByteArray("a\0b\nnext\n\0\n", 11));
    QVERIFY(waitForLines(3));
    QCOMPARE(taken(*m_lines), (QStringList{QString::fromUtf8("a\0b", 3), "next", QString(QChar(0))}));
}

void tst_TcpClient::partialLineEndsWithItsConnection_data()
{
    QTest::addColumn<bool>("hostCloses");
    QTest::newRow("host closes") << true;
    QTest::newRow("client disconnects") << false;
}

// What follows the last LF belongs to its connection: it is shown as unfinished
// before that connection's end and never starts a line of the next one.
void tst_TcpClient::partialLineEndsWithItsConnection()
{
    QFETCH(bool, hostCloses);
    QVERIFY(connectClient());
    m_host->write("done\nPART");
    QVERIFY(waitForLines(1));
    if (hostCloses)
        m_host->closeConnection();
    else
        m_client->disconnectFromHost();
    QVERIFY(waitForDisconnected());
    QVERIFY(connectClient());
    m_host->write("IAL-X\n");
    QVERIFY(waitForLines(2));
    QCOMPARE(m_events, (QStringList{"L:done", "U:PART", "D", "L:IAL-X"}));
}

void tst_TcpClient::oversizedLineIsDropped_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QStringList>("events");

    const QString length = QString::number(maxLineLength + 2);
    QTest::newRow("ended by LF") << QByteArray("\nafter\n") << QStringList{"L:before", "X:" + length, "L:after"};
    QTest::newRow("connection ends inside it") << QByteArray() << QStringList{"L:before", "X:" + length, "D"};
}

void tst_TcpClient::oversizedLineIsDropped()
{
    QFETCH(QByteArray, end);
    QFETCH(QStringList, events);

    QVERIFY(connectClient());
    LogCapture log;
    const QByteArray block(64 * 1024, 'x');
    m_host->write("before\n");
    for (int i = 0; i < maxLineLength / block.size(); ++i)
        m_host->write(block);
    m_host->write("yz" + end);
    if (end.isEmpty())
        m_host->closeConnection();
    // Wait on the events themselves: polling would sleep between the many small reads.
    QVERIFY(QTest::qWaitFor([&] { return m_events.size() >= events.size(); }, 20000));
    QCOMPARE(m_events, events);
    QCOMPARE(log.lines(QtWarningMsg), QStringList{"Incoming line longer than 1048576 bytes dropped"});
}

void tst_TcpClient::receiverMaySendWhileLinesAreFramed()
{
    QVERIFY(connectClient());
    connect(m_client.get(), &TcpClient::messageReceived, this,
            [this](const QString &line) { m_client->send(line.toUtf8() + ";"); });
    m_host->write("1\n2\n3\n");
    QVERIFY(m_host->waitForBytes(6));
    QCOMPARE(m_host->received(), QByteArray("1;2;3;"));
}

void tst_TcpClient::disconnectingReceiverKeepsTheOrder_data()
{
    QTest::addColumn<int>("disconnectAt");
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("on the first line") << 0 << false;
    QTest::newRow("on the middle line") << 1 << false;
    QTest::newRow("on the first line, then connect again") << 0 << true;
}

// A receiver that ends the connection on a line: every receiver still sees all
// lines of that read once and in order, then disconnected.
void tst_TcpClient::disconnectingReceiverKeepsTheOrder()
{
    QFETCH(int, disconnectAt);
    QFETCH(bool, reconnect);

    QVERIFY(connectClient());
    int seen = 0;
    QStringList later;
    QObject watching; // goes before what its lambdas refer to
    connect(m_client.get(), &TcpClient::messageReceived, &watching, [&] {
        if (seen++ != disconnectAt)
            return;
        m_client->disconnectFromHost();
        if (reconnect)
            m_client->connectToHost();
    });
    connect(m_client.get(), &TcpClient::messageReceived, &watching, [&](const QString &line) { later << "L:" + line; });
    connect(m_client.get(), &TcpClient::disconnected, &watching, [&] { later << "D"; });
    connect(m_client.get(), &TcpClient::connected, &watching, [&] { later << "C"; });

    m_host->write("R1\nR2\nR3\n");
    QVERIFY(waitForDisconnected());
    const QStringList expected{"L:R1", "L:R2", "L:R3", "D"};
    QCOMPARE(m_events, expected);
    if (!reconnect) {
        QCOMPARE(later, expected);
        return;
    }
    // The new attempt starts once the old connection has ended.
    QTRY_COMPARE(later, expected + QStringList({"C"}));
    m_host->write("S\n");
    QTRY_COMPARE(later, expected + QStringList({"C", "L:S"}));
    QCOMPARE(m_host->connections(), 2);
}

namespace {

// Requests of 64 bytes each, so that a full read buffer holds a known number of them.
constexpr int requestSize = 64;

QByteArray request(int i)
{
    return QByteArray::number(i).rightJustified(requestSize - 1, '0') + '\n';
}

QByteArray requests(int count)
{
    QByteArray lines;
    lines.reserve(count * requestSize);
    for (int i = 0; i < count; ++i)
        lines += request(i);
    return lines;
}

// An answer of answerSize bytes, so that a few thousand requests fill the cap.
QByteArray answerTo(const QByteArray &line, int answerSize)
{
    QByteArray answer = line + ' ';
    answer.append(answerSize - 1 - answer.size(), 'x');
    return answer + '\n';
}

// The first mismatch between the answers the host received and those to the first count requests.
QString wrongAnswer(const QByteArray &received, int count, int answerSize)
{
    const QList<QByteArray> answers = received.split('\n');
    if (answers.size() != count + 1 || !answers.last().isEmpty())
        return QStringLiteral("%1 answers for %2 requests").arg(answers.size() - 1).arg(count);
    for (int i = 0; i < count; ++i) {
        if (answers.at(i) + '\n' != answerTo(request(i).chopped(1), answerSize))
            return QStringLiteral("answer %1 is for %2").arg(i).arg(QString::fromLatin1(answers.at(i).left(requestSize)));
    }
    return QString();
}

} // namespace

void tst_TcpClient::answerEveryLine(int answerSize)
{
    connect(m_client.get(), &TcpClient::messageReceived, this, [this, answerSize](const QString &line) {
        m_client->send(answerTo(line.toLatin1(), answerSize));
    });
}

// Sends the requests to a host that has stopped reading, until the client holds its reading.
bool tst_TcpClient::holdReading(int count, int answerSize)
{
    if (!connectClient())
        return false;
    answerEveryLine(answerSize);
    m_host->stopReading();
    m_host->write(requests(count));
    return QTest::qWaitFor([this] { return m_client->isReadingHeld(); }, 20000);
}

// 16 MiB of answers: well beyond the cap and what the system buffers between the two ends.
void tst_TcpClient::answersWaitForAHostThatDoesNotRead()
{
    const int count = 16 * 1024;
    QVERIFY(holdReading(count));
    const int answeredWhileHeld = m_lines->count();
    QVERIFY2(answeredWhileHeld < count, qPrintable(QString::number(answeredWhileHeld)));

    m_host->resumeReading();
    QVERIFY(m_host->waitForBytes(count * 1024, 60000));
    QCOMPARE(m_lines->count(), count);
    QVERIFY(!m_client->isReadingHeld());
    const QString wrong = wrongAnswer(m_host->received(), count, 1024);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Lines framed but held when the connection ends belong to it: none may turn
// up on the next connection and be answered there.
void tst_TcpClient::heldLinesDoNotReachTheNextConnection()
{
    QVERIFY(holdReading(16 * 1024));
    m_client->disconnectFromHost();
    QCOMPARE(m_events.last(), QStringLiteral("D"));
    QVERIFY(!m_client->isReadingHeld());
    m_events.clear();

    QVERIFY(connectClient());
    m_host->resumeReading();
    m_host->write("fresh\n");
    QTRY_COMPARE(m_events, QStringList{"L:fresh"});
    const QByteArray answer = answerTo("fresh", 1024);
    QVERIFY(m_host->waitForBytes(answer.size()));
    QVERIFY(m_host->received().endsWith(answer));
}

void tst_TcpClient::halfClosingHostGetsEveryAnswer_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("answerSize");
    QTest::newRow("host reading") << false << 1024;
    // 10 MB of answers: beyond the cap and what the system buffers.
    QTest::newRow("reading held back") << true << 2048;
}

// A host that ends its sending side and reads on gets an answer to every
// request; the client closes once they are written.
void tst_TcpClient::halfClosingHostGetsEveryAnswer()
{
    QFETCH(bool, held);
    QFETCH(int, answerSize);
    const int count = 5000;

    if (held) {
        QVERIFY(holdReading(count, answerSize));
    } else {
        QVERIFY(connectClient());
        answerEveryLine(answerSize);
        m_host->write(requests(count));
    }
    m_host->halfClose();
    if (held)
        m_host->resumeReading();
    QVERIFY(QTest::qWaitFor([this] { return m_host->disconnections() == 1; }, 60000));
    const QString wrong = wrongAnswer(m_host->received(), count, answerSize);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(m_lines->count(), count);
    QCOMPARE(m_events.last(), QStringLiteral("D"));
}

void tst_TcpClient::heldLinesGoOutWhateverEndsTheConnection_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("host resets") << "reset";
    QTest::newRow("host closes") << "close";
    QTest::newRow("client disconnects") << "disconnect";
}

// Every line that reached the client's system while its reading was held (in
// the socket's read buffer and in the system's receive queue behind it) is
// emitted before disconnected, in order, whatever ends the connection.
void tst_TcpClient::heldLinesGoOutWhateverEndsTheConnection()
{
    QFETCH(QString, end);
    // Enough for the cap, a full read buffer and a queue in the system behind it.
    const int count = 16 * 1024;
    QVERIFY(holdReading(count));
    const qint64 readBufferSize = 256 * 1024;
    QVERIFY(QTest::qWaitFor([this] { return m_client->bytesUnread() == readBufferSize; }));
    const qint64 beyondReadBuffer = (m_lines->count() + 1) * requestSize + readBufferSize;
    QVERIFY(QTest::qWaitFor([&] { return m_host->bytesAcknowledged() > beyondReadBuffer + 64 * 1024; }));
    const qint64 acknowledgedLines = m_host->bytesAcknowledged() / requestSize;
    if (end == "reset")
        m_host->resetConnection();
    else if (end == "close")
        m_host->closeConnection();
    else
        m_client->disconnectFromHost();
    QVERIFY(waitForDisconnected());

    QCOMPARE(m_events.last(), QStringLiteral("D"));
    const int emitted = m_events.size() - 1;
    for (int i = 0; i < emitted; ++i) {
        if (m_events.at(i) != "L:" + request(i).chopped(1))
            QFAIL(qPrintable(QStringLiteral("event %1 is %2").arg(i).arg(m_events.at(i))));
    }
    QVERIFY2(emitted >= acknowledgedLines,
             qPrintable(QStringLiteral("%1 lines acknowledged, %2 emitted").arg(acknowledgedLines).arg(emitted)));
}

QTEST_GUILESS_MAIN(tst_TcpClient)
#include "tst_tcpclient.moc"
