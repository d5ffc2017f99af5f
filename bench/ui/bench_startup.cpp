// Start-up time of the program beside a bare window with the same imports:
// from launch to the first frame of the window, each started in turn.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds from the start of the process to its "ready" line; -1 on failure.
double launchToFirstFrame(const QString &program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, QStringList());
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000))
            return -1;
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    process.waitForFinished(30000);
    return process.readLine().trimmed() == "ready" ? elapsed : -1;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QVector<double> program;
    QVector<double> bare;
    // One warm-up each, so that both find the libraries in the page cache.
    launchToFirstFrame(QStringLiteral(PROGRAM));
    launchToFirstFrame(QStringLiteral(BARE_WINDOW));
    for (int i = 0; i < runs; ++i) {
        const double p = launchToFirstFrame(QStringLiteral(PROGRAM));
        const double b = launchToFirstFrame(QStringLiteral(BARE_WINDOW));
        if (p < 0 || b < 0) {
            std::fprintf(stderr, "a start failed\n");
            return 1;
        }
        program << p;
        bare << b;
    }

    const double programMedian = median(program);
    const double bareMedian = median(bare);
    std::printf("Start-up, launch to first frame, median of %d runs each:\n", runs);
    std::printf("  client simulator: %8.1f ms (min %.1f, max %.1f)\n", programMedian,
                *std::min_element(program.begin(), program.end()), *std::max_element(program.begin(), program.end()));
    std::printf("  bare window:      %8.1f ms (min %.1f, max %.1f)\n", bareMedian,
                *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()));
    std::printf("  ratio: %.2f (target: at most 1.50)\n", programMedian / bareMedian);
    return 0;
}
