// Streams the UDP test video for a while from the controller and then from
// gst-launch-1.0 running the same description, and prints the frames received per
// second and the CPU seconds each process spent per streamed second. Both senders run
// as child processes, so that receiving costs neither of them anything.
// Usage: bench_udpvideo [seconds]   (default 10)
//        bench_udpvideo --client <port>   (the controller's side, started by the benchmark)

#include "testpipeline.h"
#include "udpvideocontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTimer>
#include <QUdpSocket>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

struct Figures
{
    double framesPerSecond = 0;
    double cpuPerSecond = 0;
};

double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // Fields after the parenthesised command name; utime and stime are the 12th and 13th.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Counts the frames arriving at a free loopback port over `seconds` from the first
// datagram on, and the CPU seconds `cpu` reports over the same span.
Figures measure(int seconds, const std::function<void(const QString &port)> &start,
                const std::function<double()> &cpu)
{
    QUdpSocket socket;
    socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QElapsedTimer streamed;
    double cpuAtFirst = 0;
    int frames = 0;
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QUdpSocket::readyRead, [&] {
        while (socket.hasPendingDatagrams()) {
            const QByteArray datagram = socket.receiveDatagram().data();
            if (!streamed.isValid()) {
                streamed.start();
                cpuAtFirst = cpu();
                end.start(seconds * 1000);
            }
            if (datagram.size() > 1 && (uchar(datagram.at(1)) & 0x80)) // marker: a frame ends
                ++frames;
        }
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, [&] {
        if (!streamed.isValid())
            loop.quit();
    });
    giveUp.start(15000);

    start(QString::number(socket.localPort()));
    loop.exec();
    if (!streamed.isValid())
        return {};
    const double elapsed = double(streamed.elapsed()) / 1000.0;
    return {frames / elapsed, (cpu() - cpuAtFirst) / elapsed};
}

// Runs the controller's stream to the port until the benchmark ends this process.
int runClient(QCoreApplication &app, const QString &port)
{
    UdpVideoController controller;
    if (!controller.hasGstreamer()) {
        std::fprintf(stderr, "GStreamer is not available\n");
        return 1;
    }
    controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("127.0.0.1"), port);
    return app.exec();
}

Figures measureProcess(int seconds, const QString &program, const std::function<QStringList(const QString &)> &arguments)
{
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sender.setStandardOutputFile(QProcess::nullDevice());
    const Figures figures = measure(
        seconds, [&](const QString &port) { sender.start(program, arguments(port)); },
        [&] { return processCpuSeconds(sender.processId()); });
    sender.kill();
    sender.waitForFinished();
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--client"))
        return runClient(app, args.at(2));
    const int seconds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 10;

    const Figures client = measureProcess(seconds, app.applicationFilePath(), [](const QString &port) {
        return QStringList{QStringLiteral("--client"), port};
    });
    const Figures launched = measureProcess(seconds, QStringLiteral("gst-launch-1.0"), [](const QString &port) {
        return testPipelineDescription(QStringLiteral("127.0.0.1"), port.toUShort()).split(QLatin1Char(' '));
    });

    std::printf("UDP test video, 1280x720 H.264 over RTP to 127.0.0.1, %d s each\n", seconds);
    std::printf("%-24s %10s %14s\n", "", "frames/s", "CPU s per s");
    std::printf("%-24s %10.1f %14.2f\n", "client (controller)", client.framesPerSecond, client.cpuPerSecond);
    std::printf("%-24s %10.1f %14.2f\n", "gst-launch-1.0", launched.framesPerSecond, launched.cpuPerSecond);
    if (launched.framesPerSecond > 0 && launched.cpuPerSecond > 0) {
        std::printf("%-24s %10.2f %14.2f   target: same frame rate, CPU ratio at most 1.10\n",
                    "client / reference", client.framesPerSecond / launched.framesPerSecond,
                    client.cpuPerSecond / launched.cpuPerSecond);
    }
    return client.framesPerSecond > 0 && launched.framesPerSecond > 0 ? 0 : 1;
}
