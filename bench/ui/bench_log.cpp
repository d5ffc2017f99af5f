// Log and responses under load: the program's own start-up and root document
// (offscreen) against a host in a thread of its own that sends control requests
// at its full rate, in bursts, and times every answer. The log fills with the
// requests themselves; the bursts sent while it holds 0, 10,000 and 100,000
// lines are compared. At the end the log must hold every line, newest on top.
#include "startup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int burstSize = 1000;
constexpr int bursts = 101; // the last one is sent while the log holds 100,000 lines
// Five bursts are measured together at each log size, so that the moments at which
// the log takes in its queued lines fall into the figures as they come.
constexpr int windowBursts = 5;
const int windowEnds[] = { windowBursts, 10 + windowBursts, bursts };

QByteArray request(int id)
{
    return R"({"header":{"messageId":)" + QByteArray::number(id)
        + R"(,"messageName":"MOVE_OBJECT_REQ","messageType":"CONTROL"},"payload":{}})";
}

// Lives in the host thread: sends a burst, waits for all its answers, sends the next.
class Host : public QObject
{
    Q_OBJECT

public:
    std::vector<qint64> sentAt = std::vector<qint64>(burstSize * bursts + 1);
    std::vector<qint64> answeredAt = std::vector<qint64>(burstSize * bursts + 1);
    qint64 startedAt = 0;
    qint64 finishedAt = 0;
    int outOfOrder = 0;

public slots:
    int listen()
    {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, &Host::onConnection);
        m_clock.start();
        return m_server->serverPort();
    }

signals:
    void finished();

private:
    void onConnection()
    {
        m_peer = m_server->nextPendingConnection();
        connect(m_peer, &QIODevice::readyRead, this, &Host::onReadyRead);
    }

    void sendBurst()
    {
        QByteArray bytes;
        const int first = m_burst * burstSize + 1;
        const qint64 now = m_clock.nsecsElapsed();
        for (int id = first; id < first + burstSize; ++id) {
            bytes += request(id) + '\n';
            sentAt[id] = now;
        }
        m_peer->write(bytes);
    }

    void onReadyRead()
    {
        m_buffer += m_peer->readAll();
        if (!m_announced) {
            const int end = m_buffer.indexOf("}}");
            if (end < 0)
                return;
            m_buffer.remove(0, end + 2);
            m_announced = true;
            startedAt = m_clock.nsecsElapsed();
            sendBurst();
        }
        static const QByteArray marker = R"({"header":{"messageId":)";
        int at;
        while ((at = m_buffer.indexOf(marker)) >= 0) {
            const int end = m_buffer.indexOf('}', at + marker.size());
            const int payloadEnd = m_buffer.indexOf("}}", end + 1);
            if (end < 0 || payloadEnd < 0)
                break;
            const int id = m_buffer.mid(at + marker.size(), end - at - marker.size()).split(',').first().toInt();
            m_buffer.remove(0, payloadEnd + 2);
            if (id != m_lastAnswered + 1)
                ++outOfOrder;
            m_lastAnswered = id;
            if (id > 0 && id < int(answeredAt.size()))
                answeredAt[id] = m_clock.nsecsElapsed();
            if (id == (m_burst + 1) * burstSize) {
                if (++m_burst == bursts) {
                    finishedAt = m_clock.nsecsElapsed();
                    emit finished();
                    return;
                }
                sendBurst();
            }
        }
    }

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_peer = nullptr;
    QElapsedTimer m_clock;
    QByteArray m_buffer;
    bool m_announced = false;
    int m_burst = 0;
    int m_lastAnswered = 0;
};

QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    if (matches(root))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(q * values.size())));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);
    Startup::registerQmlTypes();
    Startup::registerMessageLogType();
    QQmlApplicationEngine engine;
    Startup::addImportPaths(engine);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QQuickItem *content = window->contentItem();

    QThread hostThread;
    Host host;
    host.moveToThread(&hostThread);
    hostThread.start();
    int port = 0;
    QMetaObject::invokeMethod(&host, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, port));

    QQuickItem *connectButton = findItem(content, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("connectButton");
    });
    QQuickItem *box = findItem(content, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("connectionBox");
    });
    QQuickItem *log = findItem(content, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("messagesTextArea");
    });
    if (!connectButton || !box || !log) {
        std::fprintf(stderr, "the window lacks the connection box or the log\n");
        return 1;
    }
    box->setProperty("port", QString::number(port));
    QMetaObject::invokeMethod(connectButton, "clicked");

    QObject::connect(&host, &Host::finished, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    app.exec();

    // Let the log take in what is still queued, then check it line by line.
    const int total = burstSize * bursts;
    QElapsedTimer catchUp;
    catchUp.start();
    while (log->property("lineCount").toInt() < total + 1 && catchUp.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double catchUpMs = catchUp.nsecsElapsed() / 1e6;
    const QStringList lines = log->property("text").toString().split(QLatin1Char('\n'));
    const QRegularExpression idPattern(QStringLiteral(R"(\]: \{"header":\{"messageId":(\d+),)"));
    int lost = 0;
    int misplaced = 0;
    for (int i = 0; i < total; ++i) {
        if (i >= lines.size()) {
            ++lost;
            continue;
        }
        const QRegularExpressionMatch match = idPattern.match(lines.at(i));
        if (!match.hasMatch() || match.captured(1).toInt() != total - i)
            ++misplaced;
    }
    const bool trailingLineFeed = lines.size() == total + 1 && lines.last().isEmpty();

    hostThread.quit();
    hostThread.wait();

    std::printf("Log and responses under load: %d control requests in bursts of %d, offscreen\n", total, burstSize);
    std::printf("  overall: %.0f responses/s\n", total / ((host.finishedAt - host.startedAt) / 1e9));
    double latencyAtZero = 0;
    double latencyAtFull = 0;
    for (int end : windowEnds) {
        const int first = (end - windowBursts) * burstSize + 1;
        const int last = end * burstSize;
        std::vector<double> latencies;
        for (int id = first; id <= last; ++id)
            latencies.push_back((host.answeredAt[id] - host.sentAt[id]) / 1e6);
        const double seconds = (host.answeredAt[last] - host.sentAt[first]) / 1e9;
        const double median = quantile(latencies, 0.5);
        std::printf("  log holding %6d to %6d lines: %8.0f responses/s, latency median %8.2f ms, 99th percentile %8.2f ms\n",
                    first - 1, last - burstSize, (last - first + 1) / seconds, median, quantile(latencies, 0.99));
        if (end == windowBursts)
            latencyAtZero = median;
        latencyAtFull = median;
    }
    std::printf("  median latency at 100,000 lines / at 0: %.2f (target: at most 1.50)\n", latencyAtFull / latencyAtZero);
    std::printf("  answers out of order: %d\n", host.outOfOrder);
    std::printf("  log after %.0f ms of catching up: %d lines lost, %d out of place, final line feed %s (target: 0, 0, yes)\n",
                catchUpMs, lost, misplaced, trailingLineFeed ? "yes" : "no");
    return lost || misplaced || host.outOfOrder || !trailingLineFeed ? 1 : 0;
}

#include "bench_log.moc"
