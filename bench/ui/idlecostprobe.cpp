// Linked into the idle-cost benchmark's build of the program (never into the
// shipped one). Connects the window to the host port in CLIENTSIM_BENCH_PORT
// and times every line from the moment the host stamped it to the end of the
// first frame drawn after the log took it in. At a line holding
// "idlecost-report" it prints "latencies" and the times in ms on one line of
// the standard output, and ends the program.
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>

#include <time.h>

#include <cstdio>
#include <vector>

namespace {

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Stamps pass from the GUI thread (rows inserted) to the render thread
// (synchronised, then swapped); one lock guards both lists.
struct Probe
{
    QMutex lock;
    std::vector<qint64> inserted;
    std::vector<qint64> synced;
    std::vector<double> latenciesMs;
};

void report(Probe *probe)
{
    QMutexLocker locker(&probe->lock);
    std::fputs("latencies", stdout);
    for (double ms : probe->latenciesMs)
        std::printf(" %.3f", ms);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void attach(QQuickWindow *window)
{
    auto *connectionBox = window->findChild<QQuickItem *>(QStringLiteral("connectionBox"));
    auto *connectButton = window->findChild<QQuickItem *>(QStringLiteral("connectButton"));
    auto *log = window->findChild<QQuickItem *>(QStringLiteral("messagesBox"));
    const QList<QAbstractItemModel *> models =
        log ? log->findChildren<QAbstractItemModel *>() : QList<QAbstractItemModel *>();
    if (!connectionBox || !connectButton || models.isEmpty()) {
        std::fputs("the window lacks the connection box or the log's model\n", stderr);
        QCoreApplication::exit(2);
        return;
    }
    QAbstractItemModel *model = models.first();
    auto *probe = new Probe;
    QObject::connect(window, &QObject::destroyed, [probe] { delete probe; });

    static const QRegularExpression stampPattern(QStringLiteral("\"stamp\":(\\d+)"));
    QObject::connect(model, &QAbstractItemModel::rowsInserted, window,
                     [model, probe](const QModelIndex &, int first, int last) {
                         bool reportAsked = false;
                         QMutexLocker locker(&probe->lock);
                         for (int row = first; row <= last; ++row) {
                             const QString line = model->index(row, 0).data().toString();
                             if (line.contains(QLatin1String("idlecost-report")))
                                 reportAsked = true;
                             const QRegularExpressionMatch match = stampPattern.match(line);
                             const qint64 stamp = match.hasMatch() ? match.captured(1).toLongLong() : 0;
                             if (stamp > 0)
                                 probe->inserted.push_back(stamp);
                         }
                         if (reportAsked) {
                             QTimer::singleShot(0, qApp, [probe] {
                                 report(probe);
                                 QCoreApplication::exit(0);
                             });
                         }
                     });
    // Direct: with the threaded render loop both come from the render thread.
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [probe] {
        QMutexLocker locker(&probe->lock);
        probe->synced.insert(probe->synced.end(), probe->inserted.begin(), probe->inserted.end());
        probe->inserted.clear();
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [probe] {
        const qint64 now = monotonicNs();
        QMutexLocker locker(&probe->lock);
        for (qint64 stamp : probe->synced)
            probe->latenciesMs.push_back((now - stamp) / 1e6);
        probe->synced.clear();
    }, Qt::DirectConnection);

    connectionBox->setProperty("port", qEnvironmentVariable("CLIENTSIM_BENCH_PORT"));
    QMetaObject::invokeMethod(connectButton, "clicked");
}

void attachWhenLoaded()
{
    // Runs once the event loop does, after the root document has been loaded.
    QTimer::singleShot(0, qApp, [] {
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (auto *quickWindow = qobject_cast<QQuickWindow *>(window)) {
                attach(quickWindow);
                return;
            }
        }
        std::fputs("no window\n", stderr);
        QCoreApplication::exit(2);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(attachWhenLoaded)
