// A host that floods the client with control requests and never reads its
// answers: the client's memory must stay bounded (it stops reading from the
// host while its answers wait to be written) instead of growing with every
// request answered.
#include "messagegenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace {

constexpr double targetMegabytes = 100;

// Kilobytes of the process's resident memory: now ("VmRSS") or at its peak ("VmHWM").
long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

QByteArray requestBlock()
{
    const char *const names[] = {"CHANGE_OBJECT_VALUE_REQ", "MOVE_OBJECT_REQ",
                                 "ACTION_OBJECT_TRIGGER_REQ", "CHANGE_METER_COUNTER_VALUE_REQ"};
    QByteArray block;
    for (int i = 1; i <= 4096; ++i)
        block += R"({"header":{"messageId":)" + QByteArray::number(i) + R"(,"messageName":")"
                + names[i % 4] + R"(","messageType":"CONTROL"},"payload":{"objectName":"spinBox1","value":42}})"
                + "\n";
    return block;
}

// Accepts one connection and writes requests into it until told to stop; reads
// nothing. Runs without an event loop, on Qt's blocking calls, in its own thread.
class FloodingHost
{
public:
    FloodingHost()
    {
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        m_thread = std::thread([this, &listening] { run(listening); });
        m_port = port.get();
    }

    ~FloodingHost()
    {
        m_stop = true;
        m_thread.join();
    }

    quint16 port() const { return m_port; }
    qint64 bytesSent() const { return m_sent; }

private:
    void run(std::promise<quint16> &listening)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        listening.set_value(server.serverPort());
        // Short waits, so that the end is noticed also while nothing happens.
        while (!m_stop && !server.waitForNewConnection(100)) {
        }
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (!socket)
            return;
        // Qt would otherwise take in the answers while it waits to write.
        socket->setReadBufferSize(64 * 1024);
        const QByteArray block = requestBlock();
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            // Keeps its own buffer small: what the client does not take stays in TCP.
            if (socket->bytesToWrite() < block.size())
                socket->write(block);
            const qint64 before = socket->bytesToWrite();
            socket->waitForBytesWritten(100);
            m_sent += before - socket->bytesToWrite();
        }
    }

    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::atomic<qint64> m_sent {0};
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
        return 2;
    }

    std::printf("host floods control requests and never reads, %d s\n", seconds);
    const long startKilobytes = statusKilobytes("VmRSS:");
    FloodingHost host;
    MessageGenerator generator;
    qint64 answered = 0;
    QObject::connect(&generator, &MessageGenerator::msgReceived, [&answered] { ++answered; });
    generator.connectToHost(QStringLiteral("127.0.0.1"), QString::number(host.port()));

    QElapsedTimer clock;
    clock.start();
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        std::printf("%5.1f s  RSS %7.1f MB  requests answered %11lld  host sent %8.1f MB\n",
                    clock.elapsed() / 1000.0, statusKilobytes("VmRSS:") / 1024.0,
                    static_cast<long long>(answered), host.bytesSent() / 1048576.0);
        std::fflush(stdout);
    });
    sample.start(5000);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();

    const double peakMegabytes = statusKilobytes("VmHWM:") / 1024.0;
    std::printf("RSS at start %.1f MB; peak (VmHWM) %.1f MB, target < %.0f MB: %s\n",
                startKilobytes / 1024.0, peakMegabytes, targetMegabytes,
                peakMegabytes < targetMegabytes ? "met" : "missed");
    std::printf("requests answered %lld; connected at the end: %s\n",
                static_cast<long long>(answered), generator.connected() ? "yes" : "no");
    return 0;
}
