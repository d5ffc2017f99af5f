// Control responses while the API tab's message log grows: a host in a thread
// of its own sends control requests one after the other (the next as soon as
// the answer is in) while the log already holds 0, 10,000 and 100,000 lines,
// and prints responses per second and the latency (median, 99th percentile).
// At the end it checks that the log holds every line, newest first.
//
// bench_logload [requests per phase] (default 1000); runs offscreen.

#include "startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QByteArray controlRequest(int id)
{
    return "{\"header\":{\"messageId\":" + QByteArray::number(id)
            + ",\"messageName\":\"CHANGE_OBJECT_VALUE_REQ\",\"messageType\":\"CONTROL\"},"
              "\"payload\":{\"object\":\"slider1\",\"value\":3}}\n";
}

// Lives in its own thread so that it keeps time while the GUI thread is busy.
class Host : public QObject
{
    Q_OBJECT

public:
    // Set from the host thread and polled by the GUI thread, so it is atomic; the accept slot sets
    // it once the window's client has connected.
    std::atomic<bool> connected{false};
    // Reset by main before each run and set by onReadyRead after the last answer; main reads
    // latenciesMs and elapsedS only after it sees this true, and the atomic store and load order
    // those plain writes before the reads.
    std::atomic<bool> done{false};
    std::vector<double> latenciesMs;
    double elapsedS = 0;

    // Invoked in the host thread, so the server and every socket slot live and run there, not on
    // the busy GUI thread.
    Q_INVOKABLE void listen()
    {
        m_server = new QTcpServer(this);
        // Port 0 lets the system pick a free port, which serverPort then reports.
        m_server->listen(QHostAddress::LocalHost, 0);
        port = m_server->serverPort();
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server->nextPendingConnection();
            connect(m_socket, &QIODevice::readyRead, this, &Host::onReadyRead);
            connected = true;
        });
    }

    // Sends requests firstId .. firstId + count - 1, each after the previous answer.
    Q_INVOKABLE void run(int firstId, int count)
    {
        // done is not reset here; main clears it before invoking run.
        latenciesMs.clear();
        m_nextId = firstId;
        // With the default of 1000 requests, the first phase sends ids 1 to 1000 and the second
        // 1001 to 2000.
        m_lastId = firstId + count - 1;
        m_received.clear();
        m_total.start();
        sendNext();
    }

    std::atomic<quint16> port{0};

private:
    void sendNext()
    {
        // The latency clock starts before the write, so it spans sending, the window's handling
        // and the reply.
        m_sent.start();
        m_socket->write(controlRequest(m_nextId));
        m_socket->flush();
    }

    void onReadyRead()
    {
        m_received += m_socket->readAll();
        // Before the first run m_lastId is 0, so data that arrives early is only buffered and
        // never counted as an answer.
        if (done || m_lastId == 0)
            return;
        // The trailing comma keeps id 1 from matching a reply to id 12.
        const QByteArray expected = "\"messageId\":" + QByteArray::number(m_nextId) + ",";
        if (!m_received.contains(expected))
            return;
        latenciesMs.push_back(m_sent.nsecsElapsed() / 1e6);
        // The buffer is dropped after each match, so a partial or late reply cannot satisfy the
        // next id.
        m_received.clear();
        if (m_nextId == m_lastId) {
            elapsedS = m_total.nsecsElapsed() / 1e9;
            done = true;
            return;
        }
        ++m_nextId;
        sendNext();
    }

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_received;
    QElapsedTimer m_sent;
    QElapsedTimer m_total;
    int m_nextId = 0;
    int m_lastId = 0;
};

// Spins the GUI event loop in slices of up to 10 ms, so the window keeps handling messages while
// main waits.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // The index is rounded to the nearest sample: for 1000 values, p = 0.99 gives 0.99 × 999 + 0.5
    // = 989.51, so index 989, and p = 1.0 gives index 999, the maximum.
    const size_t index = std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, which max raises to 1.
    const int requests = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;

    Startup::registerQmlTypes();
    QQmlEngine engine;
    Startup::addImportPaths(engine);
    QQuickView view(&engine, nullptr);
    view.setSource(QUrl(QStringLiteral("qrc:/design/MvApiTab.qml")));
    QQuickItem *tab = view.rootObject();
    if (!tab) {
        std::fprintf(stderr, "the API tab could not be created\n");
        return 1;
    }
    view.show();
    QObject *msgGen = tab->property("msgGen").value<QObject *>();
    QObject *messagesBox = tab->findChild<QObject *>(QStringLiteral("messagesBox"));
    QObject *textArea = tab->findChild<QObject *>(QStringLiteral("messagesTextArea"));

    QThread hostThread;
    Host host;
    host.moveToThread(&hostThread);
    hostThread.start();
    // Blocking, so port holds the listening port before the next call reads it.
    QMetaObject::invokeMethod(&host, "listen", Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(msgGen, "connectToHost", Q_ARG(QString, QStringLiteral("127.0.0.1")),
                              Q_ARG(QString, QString::number(host.port)));
    if (!waitFor([&] { return host.connected.load() && msgGen->property("connected").toBool(); }, 10000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    // logged carries over between phases, so with 1000 requests the second phase adds only 9,000
    // filler lines to reach 10,000.
    const int phases[] = {0, 10000, 100000};
    int logged = 0;
    int nextId = 1;
    // What each logged line must show, oldest first: a filler text or "#<id>".
    QStringList expected;
    std::vector<double> medians;
    std::printf("%-12s %12s %12s %12s %12s\n", "log lines", "responses/s", "median ms", "p99 ms", "max ms");
    for (const int lines : phases) {
        // Fill the log without the host, then let it catch up.
        while (logged < lines) {
            const QString filler = QStringLiteral("filler line %1").arg(logged);
            QMetaObject::invokeMethod(messagesBox, "logNewMessage", Q_ARG(QVariant, filler));
            expected.append(filler);
            ++logged;
        }
        // The result is ignored; on timeout the run goes on with part of the log still pending.
        waitFor([&] {
            return textArea->property("text").toString().count(QLatin1Char('\n')) >= logged;
        }, 600000);

        host.done = false;
        // The host lives in another thread, so this call is queued and run executes there while
        // main polls done.
        QMetaObject::invokeMethod(&host, "run", Q_ARG(int, nextId), Q_ARG(int, requests));
        if (!waitFor([&] { return host.done.load(); }, 600000)) {
            std::fprintf(stderr, "the responses stopped coming\n");
            return 1;
        }
        // Each request is expected to add exactly one log line, shown as its id; the final check
        // tests this.
        for (int i = 0; i < requests; ++i)
            expected.append(QStringLiteral("#%1").arg(nextId + i));
        nextId += requests;
        logged += requests;
        const double median = percentile(host.latenciesMs, 0.5);
        medians.push_back(median);
        std::printf("%-12d %12.0f %12.3f %12.3f %12.1f\n", lines, requests / host.elapsedS, median,
                    percentile(host.latenciesMs, 0.99), percentile(host.latenciesMs, 1.0));
        std::fflush(stdout);
    }

    // Every line, newest first: the request lines in descending id order above the fillers.
    waitFor([&] { return textArea->property("text").toString().count(QLatin1Char('\n')) >= logged; },
            600000);
    const QStringList shown = textArea->property("text").toString().split(QLatin1Char('\n'));
    // Every line ends in a newline, so splitting gives one empty piece after the last line and
    // logged + 1 pieces in all.
    bool inOrder = shown.size() == logged + 1 && shown.last().isEmpty();
    const QRegularExpression requestLine(QStringLiteral("\"messageId\":(\\d+),"));
    for (int i = 0; inOrder && i < logged; ++i) {
        const QString &line = shown.at(i);
        // shown is newest first and expected oldest first, so row i pairs with entry logged − 1 −
        // i.
        const QString &want = expected.at(logged - 1 - i);
        const auto match = requestLine.match(line);
        // Lines with a message id are compared by id alone; any other line must equal its filler
        // text exactly.
        inOrder = match.hasMatch() ? want == QLatin1Char('#') + match.captured(1) : want == line;
    }
    std::printf("log: %d lines, %s\n", logged, inOrder ? "all present and in order" : "LOST OR REORDERED");
    std::printf("latency at 100,000 lines / at 0: %.2f (target at most 1.5)\n", medians[2] / medians[0]);

    // The thread is stopped before host goes out of scope, so no host slot runs while it is being
    // destroyed.
    hostThread.quit();
    hostThread.wait();
    return inOrder ? 0 : 1;
}

#include "bench_logload.moc"
