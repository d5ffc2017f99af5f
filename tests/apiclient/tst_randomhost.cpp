// A host that makes random choices, round after round on one client: how its
// bytes are split, whether it stops reading long enough to hold the client
// back, and how and where it ends (half-close, close or reset) before the
// client connects again. A failing round prints its seed;
// CLIENTSIM_RANDOM_HOST_SEED=<seed> plays that round alone.
#include "tcpclient.h"
#include "testhost.h"

#include <QRandomGenerator>
#include <QtTest>

class tst_RandomHost : public QObject
{
    Q_OBJECT

private slots:
    void rounds();
};

namespace {

enum class End { HalfClose, Close, Reset };

const char *const endNames[] = {"half-close", "close", "reset"};

struct Script
{
    QList<QByteArray> lines; // without their LF
    QByteArray unfinished;   // written after the last line, without a LF
    QList<QByteArray> chunks;
    int chunksBeforeEnd = 0;
    bool pause = false;
    // After a pause, reading resumes before the end (else the host ends while not reading).
    bool resumeBeforeEnd = false;
    End end = End::HalfClose;
    int answerSize = 0;
};

QByteArray filler(QRandomGenerator &random, int length)
{
    QByteArray text(length, ' ');
    for (char &c : text)
        c = char('a' + random.bounded(26));
    return text;
}

Script makeScript(quint32 seed)
{
    QRandomGenerator random(seed);
    Script script;
    script.pause = random.bounded(4) == 0;
    // A pause holds the client back only once its answers exceed the cap and
    // what the system buffers: 2,000 answers of 4 KiB do.
    const int count = script.pause ? 2000 + random.bounded(500) : 1 + random.bounded(2000);
    script.answerSize = script.pause ? 4096 : 128;
    const QByteArray prefix = QByteArray::number(seed) + ':';
    for (int i = 0; i < count; ++i)
        script.lines << prefix + QByteArray::number(i) + ':' + filler(random, random.bounded(40));
    if (random.bounded(2))
        script.unfinished = prefix + "tail:" + filler(random, random.bounded(40));

    QByteArray stream = script.lines.join('\n') + '\n' + script.unfinished;
    const int averageChunk = qMax(1, stream.size() / (10 + random.bounded(990)));
    while (!stream.isEmpty()) {
        const int size = 1 + random.bounded(2 * averageChunk);
        script.chunks << stream.left(size);
        stream.remove(0, size);
    }
    script.chunksBeforeEnd = script.pause ? script.chunks.size() : random.bounded(script.chunks.size() + 1);
    script.resumeBeforeEnd = random.bounded(2);
    script.end = End(random.bounded(3));
    return script;
}

QByteArray answerTo(const QByteArray &line, int answerSize)
{
    QByteArray answer = line + ' ';
    answer.append(qMax(0, answerSize - 1 - answer.size()), 'x');
    return answer + '\n';
}

} // namespace

void tst_RandomHost::rounds()
{
    QList<quint32> seeds;
    bool given = false;
    const quint32 seed = qEnvironmentVariable("CLIENTSIM_RANDOM_HOST_SEED").toUInt(&given);
    if (given) {
        seeds << seed;
    } else {
        for (quint32 round = 0; round < 12; ++round)
            seeds << 20261216u + round;
    }

    TestHost host;
    QVERIFY(host.isListening());
    host.setReceiveBufferSize(64 * 1024);
    TcpClient client(QStringLiteral("127.0.0.1"), host.port());
    client.setWriteBacklogCap(1024 * 1024);
    Script script;
    QStringList answered;
    QStringList events; // of a receiver connected after the one that answers
    connect(&client, &TcpClient::messageReceived, &client, [&](const QString &line) {
        answered << line;
        client.send(answerTo(line.toLatin1(), script.answerSize));
    });
    connect(&client, &TcpClient::messageReceived, &client, [&](const QString &line) { events << "L:" + line; });
    connect(&client, &TcpClient::unfinishedLineReceived, &client, [&](const QString &text) { events << "U:" + text; });
    connect(&client, &TcpClient::lineDropped, &client, [&](qint64 length) { events << "X:" + QString::number(length); });
    connect(&client, &TcpClient::disconnected, &client, [&] { events << "D"; });

    for (int round = 0; round < seeds.size(); ++round) {
        script = makeScript(seeds.at(round));
        const QString name = QStringLiteral("round %1, seed %2 (%3 lines, %4, %5)")
                .arg(round).arg(seeds.at(round)).arg(script.lines.size())
                .arg(script.pause ? "paused" : "reading").arg(endNames[int(script.end)]);
        answered.clear();
        events.clear();
        host.clearReceived();

        client.connectToHost();
        QVERIFY2(QTest::qWaitFor([&] { return host.connections() == round + 1 && host.clientConnected(); }),
                 qPrintable(name));
        host.resumeReading();
        if (script.pause)
            host.stopReading();

        QByteArray written;
        for (int i = 0; i < script.chunksBeforeEnd; ++i) {
            host.write(script.chunks.at(i));
            written += script.chunks.at(i);
            // A turn of the event loop between writes, so that the client reads them apart.
            QCoreApplication::processEvents();
        }
        const QList<QByteArray> writtenLines = written.left(written.lastIndexOf('\n') + 1).split('\n').mid(0, written.count('\n'));
        const QByteArray writtenTail = written.mid(written.lastIndexOf('\n') + 1);
        if (script.pause) {
            QVERIFY2(QTest::qWaitFor([&] { return client.isReadingHeld(); }, 20000), qPrintable(name + ": never held"));
            if (script.resumeBeforeEnd)
                host.resumeReading();
        }

        switch (script.end) {
        case End::HalfClose:
            host.halfClose();
            // The host reads on until the client closes.
            host.resumeReading();
            break;
        case End::Close:
            host.closeConnection();
            break;
        case End::Reset:
            host.resetConnection();
            break;
        }
        QVERIFY2(QTest::qWaitFor([&] { return events.contains("D"); }, 30000), qPrintable(name + ": no disconnected"));
        QVERIFY2(QTest::qWaitFor([&] { return host.disconnections() == round + 1; }, 30000),
                 qPrintable(name + ": the host saw no end"));

        // Every line once and in order, the same for both receivers, nothing
        // after disconnected and nothing of another connection.
        QCOMPARE(events.count("D"), 1);
        QVERIFY2(events.last() == "D", qPrintable(name));
        QStringList lines;
        QString unfinished;
        for (const QString &event : events.mid(0, events.size() - 1)) {
            if (event.startsWith("L:") && unfinished.isNull())
                lines << event.mid(2);
            else if (event.startsWith("U:") && unfinished.isNull())
                unfinished = event.mid(2);
            else
                QFAIL(qPrintable(name + ": out of place: " + event.left(80)));
        }
        QVERIFY2(lines == answered, qPrintable(name + ": the receivers saw different lines"));
        QVERIFY2(lines.size() <= writtenLines.size(), qPrintable(name));
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i) != QString::fromLatin1(writtenLines.at(i)))
                QFAIL(qPrintable(QStringLiteral("%1: line %2 is %3").arg(name).arg(i).arg(lines.at(i).left(80))));
        }
        if (!unfinished.isNull()) {
            const QByteArray rest = written.mid(int(writtenLines.mid(0, lines.size()).join('\n').size())
                                                + (lines.isEmpty() ? 0 : 1));
            QVERIFY2(!unfinished.isEmpty() && !unfinished.contains('\n') && rest.startsWith(unfinished.toLatin1()),
                     qPrintable(name + ": unfinished " + unfinished.left(80)));
        }

        // Answers in the order of the lines; all of them for a host that read on.
        const QList<QByteArray> answers = host.received().split('\n');
        QVERIFY2(answers.last().isEmpty() || script.end != End::HalfClose, qPrintable(name + ": an answer cut short"));
        QVERIFY2(answers.size() - 1 <= lines.size(), qPrintable(name + ": more answers than lines"));
        for (int i = 0; i + 1 < answers.size(); ++i) {
            if (answers.at(i) + '\n' != answerTo(lines.at(i).toLatin1(), script.answerSize))
                QFAIL(qPrintable(QStringLiteral("%1: answer %2 is %3").arg(name).arg(i).arg(QString::fromLatin1(answers.at(i).left(80)))));
        }
        if (script.end == End::HalfClose) {
            QVERIFY2(lines.size() == writtenLines.size(),
                     qPrintable(QStringLiteral("%1: %2 of %3 lines").arg(name).arg(lines.size()).arg(writtenLines.size())));
            QVERIFY2(answers.size() - 1 == lines.size(),
                     qPrintable(QStringLiteral("%1: %2 of %3 answered").arg(name).arg(answers.size() - 1).arg(lines.size())));
            QVERIFY2(unfinished.toLatin1() == writtenTail, qPrintable(name + ": unfinished " + unfinished.left(80)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_RandomHost)
#include "tst_randomhost.moc"
