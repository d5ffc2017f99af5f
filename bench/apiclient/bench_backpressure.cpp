// A host that floods the client with control requests and never reads its
// answers: the client's memory must stay bounded (it stops reading from the
// host while its answers wait to be written) instead of growing with every
// request answered. The host is a plain blocking socket in a thread of its own.
#include "messagegenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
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

// Accepts one connection and writes requests into it until told to stop; reads nothing.
class FloodingHost
{
public:
    FloodingHost()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
                || ::listen(m_listener, 1) != 0
                || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
            std::perror("host socket");
            std::exit(1);
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }

    ~FloodingHost()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }
    qint64 bytesSent() const { return m_sent; }

private:
    void run()
    {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        const QByteArray block = requestBlock();
        qint64 offset = 0;
        while (!m_stop) {
            // Waits in short steps, so that a host held back by TCP still notices the end.
            pollfd writable {connection, POLLOUT, 0};
            if (::poll(&writable, 1, 100) <= 0)
                continue;
            const ssize_t written = ::send(connection, block.constData() + offset,
                                           size_t(block.size() - offset), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (written < 0)
                continue;
            m_sent += written;
            offset = (offset + written) % block.size();
        }
        ::close(connection);
    }

    int m_listener = -1;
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
