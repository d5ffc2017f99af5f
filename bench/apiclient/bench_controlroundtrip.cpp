// Control round trip over loopback: a host in its own thread sends 100,000
// control requests back to back and checks every response byte for byte
// (name, id, payload, order). The message generator is measured beside a
// minimal responder that only splits lines and writes a fixed reply.
#include "messagegenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int requestCount = 100000;
constexpr int rounds = 9;

const char *const requestNames[] = {"CHANGE_OBJECT_VALUE_REQ", "MOVE_OBJECT_REQ",
                                    "ACTION_OBJECT_TRIGGER_REQ", "CHANGE_METER_COUNTER_VALUE_REQ"};
const char *const responseNames[] = {"CHANGE_OBJECT_VALUE_RESP", "MOVE_OBJECT_RESP",
                                     "ACTION_OBJECT_TRIGGER_RESP", "CHANGE_METER_COUNTER_VALUE_RESP"};

QByteArray request(int i)
{
    return R"({"header":{"messageId":)" + QByteArray::number(i) + R"(,"messageName":")"
            + requestNames[i % 4] + R"(","messageType":"CONTROL"},"payload":{"objectName":"spinBox1","value":42}})"
            + "\n";
}

QByteArray response(int i)
{
    return R"({"header":{"messageId":)" + QByteArray::number(i) + R"(,"messageName":")"
            + responseNames[i % 4]
            + R"(","messageType":"CONTROL"},"payload":{"error":"","errorCode":0,"status":true}})";
}

// Lives in the host thread: on the first connection it skips `skip` bytes (the
// announcement), writes all requests at once and compares what comes back.
class Host : public QObject
{
    Q_OBJECT

public:
    Host(QByteArray requests, QByteArray expected, int skip)
        : m_requests(std::move(requests)), m_expected(std::move(expected)), m_skip(skip)
    {
    }

    quint16 listen()
    {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, &Host::onNewConnection);
        return m_server->serverPort();
    }

signals:
    void finished(qint64 nanoseconds, bool correct);

private:
    void onNewConnection()
    {
        m_socket = m_server->nextPendingConnection();
        connect(m_socket, &QIODevice::readyRead, this, &Host::onReadyRead);
        if (m_skip == 0)
            start();
    }

    void start()
    {
        m_timer.start();
        m_socket->write(m_requests);
    }

    void onReadyRead()
    {
        const QByteArray bytes = m_socket->readAll();
        int offset = 0;
        if (m_skip > 0) {
            offset = qMin(m_skip, bytes.size());
            m_skip -= offset;
            if (m_skip == 0)
                start();
        }
        const int size = bytes.size() - offset;
        if (m_done || size == 0)
            return;
        if (m_checked + size > m_expected.size()
                || std::memcmp(bytes.constData() + offset, m_expected.constData() + m_checked, size_t(size)) != 0) {
            m_done = true;
            emit finished(m_timer.nsecsElapsed(), false);
            return;
        }
        m_checked += size;
        if (m_checked == m_expected.size()) {
            m_done = true;
            emit finished(m_timer.nsecsElapsed(), true);
        }
    }

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_requests;
    QByteArray m_expected;
    int m_skip;
    int m_checked = 0;
    bool m_done = false;
    QElapsedTimer m_timer;
};

// The least a responder can do: split at LF and write one fixed reply per line.
class ReferenceResponder : public QObject
{
public:
    explicit ReferenceResponder(QByteArray reply) : m_reply(std::move(reply))
    {
        connect(&m_socket, &QIODevice::readyRead, this, [this] {
            m_buffer += m_socket.readAll();
            int start = 0;
            for (;;) {
                const int lf = m_buffer.indexOf('\n', start);
                if (lf < 0)
                    break;
                m_socket.write(m_reply);
                start = lf + 1;
            }
            m_buffer.remove(0, start);
        });
    }
    void connectTo(quint16 port) { m_socket.connectToHost(QHostAddress::LocalHost, port); }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QByteArray m_reply;
};

struct Run
{
    double requestsPerSecond = 0;
    bool correct = false;
};

// Runs one host against the client that `connectClient` starts, in this thread.
template<typename Connect>
Run runOnce(const QByteArray &requests, const QByteArray &expected, int skip, Connect connectClient)
{
    QThread thread;
    auto host = std::make_unique<Host>(requests, expected, skip);
    host->moveToThread(&thread);
    thread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(host.get(), [&] { port = host->listen(); }, Qt::BlockingQueuedConnection);

    Run run;
    QEventLoop loop;
    QObject::connect(host.get(), &Host::finished, &loop, [&](qint64 ns, bool correct) {
        run.requestsPerSecond = requestCount * 1e9 / double(ns);
        run.correct = correct;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    connectClient(port);
    loop.exec();

    QMetaObject::invokeMethod(host.get(), [&] { host.reset(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QByteArray requests;
    QByteArray expected;
    for (int i = 1; i <= requestCount; ++i) {
        requests += request(i);
        expected += response(i);
    }
    const QByteArray fixedReply = response(1);
    QByteArray fixedExpected;
    for (int i = 1; i <= requestCount; ++i)
        fixedExpected += fixedReply;
    const int announcementSize =
            int(qstrlen(R"({"header":{"messageId":102,"messageName":"CHOOSE_API_VERSION","messageType":"SETUP"},"payload":{"value":2}})"));

    std::unique_ptr<ReferenceResponder> responder;
    std::unique_ptr<MessageGenerator> messageGenerator;
    const auto runReference = [&] {
        return runOnce(requests, fixedExpected, 0, [&](quint16 port) {
            responder = std::make_unique<ReferenceResponder>(fixedReply);
            responder->connectTo(port);
        });
    };
    const auto runGenerator = [&] {
        return runOnce(requests, expected, announcementSize, [&](quint16 port) {
            messageGenerator = std::make_unique<MessageGenerator>();
            messageGenerator->connectToHost(QStringLiteral("127.0.0.1"), QString::number(port));
        });
    };

    // A first pair, not counted, grows the heap and the socket buffers to their
    // working size, as a running program has them.
    runReference();
    runGenerator();

    // Paired rounds: the two run back to back, so that a busy moment of the
    // machine falls on both, and the ratio is taken within each round.
    std::vector<double> generatorRates, referenceRates, ratios;
    for (int round = 0; round < rounds; ++round) {
        const Run reference = runReference();
        const Run generator = runGenerator();
        if (!reference.correct || !generator.correct) {
            std::printf("round %d: responses wrong or missing (reference %s, generator %s)\n", round,
                        reference.correct ? "ok" : "WRONG", generator.correct ? "ok" : "WRONG");
            return 1;
        }
        referenceRates.push_back(reference.requestsPerSecond);
        generatorRates.push_back(generator.requestsPerSecond);
        ratios.push_back(generator.requestsPerSecond / reference.requestsPerSecond);
    }

    const double ratio = median(ratios);
    std::printf("%d control requests over loopback, every response checked (median of %d paired rounds)\n",
                requestCount, rounds);
    std::printf("message generator:   %10.0f requests/s\n", median(generatorRates));
    std::printf("reference responder: %10.0f requests/s\n", median(referenceRates));
    // No target: the program's ratio is held in bench_ui_log, with the user interface.
    std::printf("ratio: %.2f (range %.2f to %.2f)\n", ratio,
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}

#include "bench_controlroundtrip.moc"
