// What showing traffic costs on a machine without a graphics card: the
// program runs under Xvfb (this benchmark starts itself under xvfb-run when
// no display is set), against a loopback host in this process that writes
// 200 lines a second. It prints the cores the program used (its CPU time,
// every thread, over wall time) while idle and under the traffic, and the
// time from a line's stamp at the host to the end of the first frame drawn
// after the log took it in. Paired rounds: in each, the program as it starts
// by default, then with OpenGL asked for (a render loop named, which leaves
// the choice of backend to Qt), then with the software backend asked for.
#include "quantile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int linesPerSecond = 200;
constexpr int idleSeconds = 3;
constexpr int warmUpSeconds = 2;

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// CPU seconds of every thread of the process so far; -1 when it is gone.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold spaces and ends at the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

void waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void waitMs(int ms)
{
    QElapsedTimer timer;
    timer.start();
    waitFor([&timer, ms] { return timer.elapsed() >= ms; }, ms + 1000);
}

// A monitoring line of about 150 characters; stamp 0 marks a line not timed.
QByteArray line(qint64 n, qint64 stamp)
{
    return R"({"header":{"messageId":102,"messageName":"OBJECT_STATUS_IND","messageType":"MONITORING"},"payload":{"n":)"
        + QByteArray::number(n) + R"(,"stamp":)" + QByteArray::number(stamp) + "}}\n";
}

struct Result
{
    bool ok = false;
    double idleCores = 0;
    double trafficCores = 0;
    std::vector<double> latenciesMs;
    int linesTimed = 0;
};

// Writes linesPerSecond lines a second to the socket, catching up on a late tick.
class Feeder : public QObject
{
public:
    explicit Feeder(QTcpSocket *socket)
        : m_socket(socket)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1000 / linesPerSecond);
        connect(&m_timer, &QTimer::timeout, this, &Feeder::tick);
    }

    void start()
    {
        m_clock.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    void setTimed(bool timed) { m_timed = timed; }

private:
    void tick()
    {
        const qint64 due = m_clock.nsecsElapsed() * linesPerSecond / 1000000000;
        QByteArray bytes;
        for (; m_sent < due; ++m_sent)
            bytes += line(m_sent, m_timed ? monotonicNs() : 0);
        m_socket->write(bytes);
    }

    QTcpSocket *m_socket;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_sent = 0;
    bool m_timed = false;
};

Result runOnce(const QProcessEnvironment &environment, int trafficSeconds)
{
    Result result;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return result;
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("CLIENTSIM_BENCH_PORT"), QString::number(server.serverPort()));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(PROGRAM), QStringList());
    if (!program.waitForStarted(10000))
        return result;

    waitFor([&server] { return server.hasPendingConnections(); }, 30000);
    QTcpSocket *socket = server.nextPendingConnection();
    if (!socket) {
        program.kill();
        program.waitForFinished();
        return result;
    }
    const qint64 pid = program.processId();
    // Let the window settle after its first frames, then take the idle cost.
    waitMs(1000);
    QElapsedTimer wall;
    wall.start();
    double cpuBefore = processCpuSeconds(pid);
    waitMs(idleSeconds * 1000);
    result.idleCores = (processCpuSeconds(pid) - cpuBefore) / (wall.nsecsElapsed() / 1e9);

    Feeder feeder(socket);
    feeder.start();
    waitMs(warmUpSeconds * 1000);
    feeder.setTimed(true);
    wall.restart();
    cpuBefore = processCpuSeconds(pid);
    waitMs(trafficSeconds * 1000);
    const double cpuAfter = processCpuSeconds(pid);
    result.trafficCores = (cpuAfter - cpuBefore) / (wall.nsecsElapsed() / 1e9);
    feeder.stop();

    socket->write(R"({"idlecost-report":true})" "\n");
    QByteArray output;
    waitFor([&] {
        output += program.readAllStandardOutput();
        return output.contains('\n') || program.state() == QProcess::NotRunning;
    }, 30000);
    program.waitForFinished(10000);
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
    const QList<QByteArray> words = output.trimmed().split(' ');
    if (words.value(0) != "latencies")
        return result;
    for (int i = 1; i < words.size(); ++i)
        result.latenciesMs.push_back(words.at(i).toDouble());
    result.linesTimed = int(result.latenciesMs.size());
    result.ok = cpuBefore >= 0 && cpuAfter >= 0;
    return result;
}

// Under xvfb-run when no display is set, so that the default backend meets
// Xvfb's OpenGL, which is drawn on the CPU.
void ensureDisplay(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    std::vector<char *> args { const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                               const_cast<char *>("-s"), const_cast<char *>("-screen 0 1600x1000x24") };
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    std::exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    ensureDisplay(argc, argv);
    QCoreApplication app(argc, argv);
    const int trafficSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QProcessEnvironment byDefault = QProcessEnvironment::systemEnvironment();
    // The program as a tester starts it on the display: no backend or platform chosen.
    for (const char *name : { "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI",
                              "QSG_RHI_BACKEND", "QSG_RENDER_LOOP" })
        byDefault.remove(QString::fromLatin1(name));
    QProcessEnvironment openGL = byDefault;
    openGL.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("threaded"));
    QProcessEnvironment software = byDefault;
    software.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    constexpr int configurationCount = 3;
    const struct
    {
        const char *name;
        QProcessEnvironment environment;
    } configurations[configurationCount] = { { "by default", byDefault },
                                             { "OpenGL asked for", openGL },
                                             { "software asked for", software } };

    std::printf("Cost of showing %d lines/s under Xvfb (display %s): %d s of traffic after %d s of warm-up, "
                "%d paired rounds\n",
                linesPerSecond, qPrintable(qEnvironmentVariable("DISPLAY")), trafficSeconds, warmUpSeconds, rounds);
    std::printf("  %-20s %6s %10s %14s %14s %14s %8s\n", "backend", "round", "idle cores", "traffic cores",
                "latency median", "latency p99", "lines");
    std::vector<double> cores[configurationCount];
    std::vector<double> medians[configurationCount];
    std::vector<double> p99s[configurationCount];
    for (int round = 1; round <= rounds; ++round) {
        for (int c = 0; c < configurationCount; ++c) {
            const Result result = runOnce(configurations[c].environment, trafficSeconds);
            if (!result.ok) {
                std::printf("  %-20s %6d   the run failed\n", configurations[c].name, round);
                continue;
            }
            const double median = quantile(result.latenciesMs, 0.5);
            const double p99 = quantile(result.latenciesMs, 0.99);
            std::printf("  %-20s %6d %10.3f %14.3f %11.1f ms %11.1f ms %8d\n", configurations[c].name, round,
                        result.idleCores, result.trafficCores, median, p99, result.linesTimed);
            std::fflush(stdout);
            cores[c].push_back(result.trafficCores);
            medians[c].push_back(median);
            p99s[c].push_back(p99);
        }
    }
    for (int c = 0; c < configurationCount; ++c) {
        std::printf("  %s, median of the rounds: %.3f cores under traffic, latency median %.1f ms, p99 %.1f ms\n",
                    configurations[c].name, quantile(cores[c], 0.5), quantile(medians[c], 0.5),
                    quantile(p99s[c], 0.5));
    }
    std::printf("  (targets, by default: at most 0.5 of a core under traffic, latency p99 at most 100 ms)\n");
    return 0;
}
