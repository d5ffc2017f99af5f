#include "logcapture.h"
#include "tcpclient.h"
#include "testhost.h"

#include <QSignalSpy>
#include <QtTest>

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
    void partialLineJoinsTheNextConnection();
    void oversizedLineIsDropped();
    void receiverMaySendWhileLinesAreFramed();
    void answersWaitForAHostThatDoesNotRead();
    void heldLinesDoNotReachTheNextConnection();

private:
    bool connectClient();
    void answerEveryLine();
    bool holdReading(int requests);
    bool waitForLines(int count);

    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<TcpClient> m_client;
    std::unique_ptr<QSignalSpy> m_lines;
};

void tst_TcpClient::init()
{
    m_host = std::make_unique<TestHost>();
    QVERIFY(m_host->isListening());
    m_client = std::make_unique<TcpClient>(QStringLiteral("127.0.0.1"), m_host->port());
    m_lines = std::make_unique<QSignalSpy>(m_client.get(), &TcpClient::messageReceived);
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

void tst_TcpClient::partialLineJoinsTheNextConnection()
{
    QVERIFY(connectClient());
    m_host->write("done\nhalf");
    QVERIFY(waitForLines(1));
    QSignalSpy disconnected(m_client.get(), &TcpClient::disconnected);
    m_host->closeConnection();
    QVERIFY(disconnected.wait());
    QVERIFY(connectClient());
    m_host->write(" more\n");
    QVERIFY(waitForLines(2));
    QCOMPARE(taken(*m_lines), (QStringList{"done", "half more"}));
}

void tst_TcpClient::oversizedLineIsDropped()
{
    QVERIFY(connectClient());
    LogCapture log;
    const QByteArray block(1024 * 1024, 'x');
    m_host->write("before\n");
    for (int i = 0; i < 16; ++i)
        m_host->write(block);
    m_host->write("yz\nafter\n");
    // Wait on the signal itself: polling would sleep between the many small reads.
    while (m_lines->count() < 2 && m_lines->wait(20000)) {
    }
    QCOMPARE(taken(*m_lines), (QStringList{"before", "after"}));
    QCOMPARE(log.lines(QtWarningMsg), QStringList{"Incoming line longer than 16777216 bytes dropped"});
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

namespace {

// An answer of 1 KiB per request, so that a few thousand requests fill the cap.
QByteArray answerTo(const QByteArray &request)
{
    QByteArray answer = request + ' ';
    answer.append(1023 - answer.size(), 'x');
    return answer + '\n';
}

QByteArray numberedLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += QByteArray::number(i) + '\n';
    return lines;
}

} // namespace

void tst_TcpClient::answerEveryLine()
{
    connect(m_client.get(), &TcpClient::messageReceived, this,
            [this](const QString &line) { m_client->send(answerTo(line.toLatin1())); });
}

// Sends the requests to a host that has stopped reading, until the client holds its reading.
bool tst_TcpClient::holdReading(int requests)
{
    if (!connectClient())
        return false;
    answerEveryLine();
    m_host->stopReading();
    m_host->write(numberedLines(requests));
    return QTest::qWaitFor([this] { return m_client->isReadingHeld(); }, 20000);
}

// 64 MiB of answers: well beyond the cap and what the system buffers between the two ends.
void tst_TcpClient::answersWaitForAHostThatDoesNotRead()
{
    const int requests = 64 * 1024;
    QVERIFY(holdReading(requests));
    const int answeredWhileHeld = m_lines->count();
    QVERIFY2(answeredWhileHeld < requests, qPrintable(QString::number(answeredWhileHeld)));

    m_host->resumeReading();
    QVERIFY(m_host->waitForBytes(requests * 1024, 60000));
    QCOMPARE(m_lines->count(), requests);
    QVERIFY(!m_client->isReadingHeld());
    const QList<QByteArray> answers = m_host->received().split('\n');
    QCOMPARE(answers.size(), requests + 1);
    for (int i = 0; i < requests; ++i) {
        if (answers.at(i) + '\n' != answerTo(QByteArray::number(i)))
            QFAIL(qPrintable(QStringLiteral("answer %1 is for %2").arg(i).arg(QString::fromLatin1(answers.at(i).left(8)))));
    }
    QVERIFY(answers.last().isEmpty());
}

// Lines framed but held when the connection ends belong to it: none may turn
// up on the next connection and be answered there.
void tst_TcpClient::heldLinesDoNotReachTheNextConnection()
{
    QVERIFY(holdReading(64 * 1024));
    QStringList afterDisconnect;
    bool disconnected = false;
    QObject watching; // goes before what its lambdas refer to
    connect(m_client.get(), &TcpClient::disconnected, &watching, [&] { disconnected = true; });
    connect(m_client.get(), &TcpClient::messageReceived, &watching, [&](const QString &line) {
        if (disconnected)
            afterDisconnect << line;
    });
    m_client->disconnectFromHost();
    QVERIFY(disconnected);
    QVERIFY(!m_client->isReadingHeld());

    QVERIFY(connectClient());
    m_host->resumeReading();
    m_host->write("fresh\n");
    QTRY_COMPARE(afterDisconnect.size(), 1);
    // An unfinished line may still lead it, as after any connection.
    QVERIFY2(afterDisconnect.first().endsWith(QLatin1String("fresh")), qPrintable(afterDisconnect.first()));
    const QByteArray answer = answerTo(afterDisconnect.first().toLatin1());
    QVERIFY(m_host->waitForBytes(answer.size()));
    QVERIFY(m_host->received().endsWith(answer));
}

QTEST_GUILESS_MAIN(tst_TcpClient)
#include "tst_tcpclient.moc"
