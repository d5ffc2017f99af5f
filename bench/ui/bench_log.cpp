// The message log and the answers to the host under load: the program's own
// start-up and root document (offscreen) against a host in a thread of its own.
// The log is first filled with really N lines (0, 10,000, 100,000, 1,000,000);
// then 100-line updates are timed, and bursts of control requests are answered
// and timed. Then the control round trip of the whole program is compared with
// a bare line responder's, and a flood of 1,000,000 lines is sent.
#include "messagelogmodel.h"
#include "quantile.h"
#include "startup.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Fill lines are padded to this length, and the heap figure per stored line is reported against
// it.
constexpr int lineLength = 100;
constexpr int updateLines = 100;
constexpr int updatesPerSize = 20;
// 120 bursts of 50 give 6,000 timed requests at each log size.
constexpr int burstSize = 50;
constexpr int burstsPerSize = 120;
constexpr int roundTripRequests = 20000;
constexpr int roundTripRounds = 5;
// The flood sends 1,000,000 lines, of which every 10th is a request, so 100,000 requests go out in
// 100 chunks of 10,000 lines each.
constexpr int floodLines = 1000000;
constexpr int floodRequestEvery = 10;
constexpr int floodChunkLines = 10000;
// These sizes are reached one after another and the log is never emptied, so each step only tops
// the log up to the next size.
const int logSizes[] = { 0, 10000, 100000, 1000000 };

// Requests and replies both begin with this prefix, and the id runs from its end to the next
// comma; Host and BareResponder both parse answers this way.
const QByteArray answerMarker = R"({"header":{"messageId":)";

// The request carries no newline, so every caller appends the '\n' that ends the line.
QByteArray request(int id)
{
    return answerMarker + QByteArray::number(id)
        + R"(,"messageName":"MOVE_OBJECT_REQ","messageType":"CONTROL"},"payload":{}})";
}

// Each filler line carries its own n, so no two lines in a flood are the same.
QByteArray floodFiller(int n)
{
    return R"({"header":{"messageId":102,"messageName":"OBJECT_STATUS_IND","messageType":"MONITORING"},"payload":{"object":"o)"
        + QByteArray::number(n) + R"(","value":1}})";
}

// Only the calling thread's CPU time is counted, so when main calls this the host thread's work
// stays out of the GUI-thread figures.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// glibc's mallinfo2: uordblks counts the bytes in use in the heap arenas and hblkhd the bytes in
// mmapped blocks, so the sum covers both small and large allocations.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Lives in the host thread. Its first client is the program, its second the
// bare responder; a job writes requests to one of them and records when each
// answer comes back, checking that every id comes once and in order.
class Host : public QObject
{
    Q_OBJECT

public:
    // Both vectors are indexed by request id from 1 to the expected count, and slot 0 stays
    // unused. They are public so that main can read them once finished has been delivered.
    std::vector<qint64> sentAt;
    std::vector<qint64> answeredAt;
    qint64 startedAt = 0;
    qint64 finishedAt = 0;
    int outOfOrder = 0;
    int answers = 0;

public slots:
    // Main calls this through a blocking queued call, so the server is created in the host thread
    // with Host as its parent. Port 0 asks for any free port, and that port is returned.
    int listen()
    {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, &Host::onConnection);
        // Every timestamp in sentAt, answeredAt, startedAt and finishedAt is taken from this
        // clock.
        m_clock.start();
        return m_server->serverPort();
    }

    // Bursts of requests, each sent once the last answer of the one before is in.
    void runBursts(int peer, int bursts, int size)
    {
        // Only the first burst goes out here; onReadyRead calls m_nextBurst each time an id that
        // is a multiple of the burst size comes back.
        begin(peer, bursts * size);
        m_burstSize = size;
        // With a size of 50, answer 50 sends ids 51 to 100, answer 100 sends 101 to 150, and so
        // on.
        m_nextBurst = [this] { sendRequests(m_lastAnswered + 1, m_burstSize); };
        m_nextBurst();
    }

    // All requests written at once.
    void runBackToBack(int peer, int count)
    {
        begin(peer, count);
        // Clearing m_nextBurst stops onReadyRead from sending more requests as answers arrive.
        m_nextBurst = nullptr;
        sendRequests(1, count);
    }

    // Lines of which every floodRequestEvery-th is a request, written in chunks
    // as fast as the socket takes them.
    void runFlood(int peer, int lines)
    {
        // The expected count is lines / 10; 1,000,000 lines expect ids 1 to 100,000.
        begin(peer, lines / floodRequestEvery);
        m_nextBurst = nullptr;
        m_floodLines = lines;
        m_floodSent = 0;
        // Only the first chunk is written here; the bytesWritten handler set up in onConnection
        // writes the rest.
        writeFloodChunk();
    }

signals:
    void ready();
    void finished();

private:
    // Both vectors are sized expected + 1 so that ids index them directly. The per-peer buffers
    // and m_announced are left as they are.
    void begin(int peer, int expected)
    {
        m_active = m_peers.at(peer);
        m_expected = expected;
        m_lastAnswered = 0;
        outOfOrder = 0;
        answers = 0;
        sentAt.assign(expected + 1, 0);
        answeredAt.assign(expected + 1, 0);
        startedAt = m_clock.nsecsElapsed();
    }

    // Every request in one call gets the same send time, so a request's latency also covers its
    // wait behind the others in the same write.
    void sendRequests(int first, int count)
    {
        QByteArray bytes;
        const qint64 now = m_clock.nsecsElapsed();
        for (int id = first; id < first + count; ++id) {
            bytes += request(id) + '\n';
            sentAt[id] = now;
        }
        m_active->write(bytes);
    }

    // A new chunk goes out only once the socket has nothing left to write, so at most one chunk is
    // queued at a time.
    void writeFloodChunk()
    {
        if (m_floodSent >= m_floodLines || m_active->bytesToWrite() > 0)
            return;
        QByteArray bytes;
        const qint64 now = m_clock.nsecsElapsed();
        const int end = std::min(m_floodLines, m_floodSent + floodChunkLines);
        for (int n = m_floodSent + 1; n <= end; ++n) {
            if (n % floodRequestEvery == 0) {
                const int id = n / floodRequestEvery;
                bytes += request(id) + '\n';
                sentAt[id] = now;
            } else {
                bytes += floodFiller(n) + '\n';
            }
        }
        m_floodSent = end;
        m_active->write(bytes);
    }

    // The program connects first, because main waits for its announcement before it creates the
    // BareResponder, so index 0 is the program and index 1 the bare responder.
    void onConnection()
    {
        QTcpSocket *peer = m_server->nextPendingConnection();
        m_peers.append(peer);
        connect(peer, &QIODevice::readyRead, this, [this, peer] { onReadyRead(peer); });
        // This handler drives the flood: it refills only for the active peer and only while flood
        // lines remain.
        connect(peer, &QIODevice::bytesWritten, this, [this, peer] {
            if (peer == m_active && m_floodSent < m_floodLines)
                writeFloodChunk();
        });
        // The bare responder announces nothing.
        if (m_peers.size() == 2)
            emit ready();
    }

    // Data arrives in pieces, so each peer keeps a buffer that holds any unparsed tail until the
    // next read.
    void onReadyRead(QTcpSocket *peer)
    {
        QByteArray &buffer = m_buffers[peer];
        buffer += peer->readAll();
        // The program's first message is dropped up to its first "}}" and counts as its
        // announcement; ready is emitted only once.
        if (m_peers.first() == peer && !m_announced) {
            const int end = buffer.indexOf("}}");
            if (end < 0)
                return;
            buffer.remove(0, end + 2);
            m_announced = true;
            emit ready();
        }
        int consumed = 0;
        int at;
        // The search restarts at consumed, which has been moved to the comma after the last id, so
        // each answer is counted once.
        while ((at = buffer.indexOf(answerMarker, consumed)) >= 0) {
            const int idStart = at + answerMarker.size();
            const int idEnd = buffer.indexOf(',', idStart);
            // If the comma has not come in yet, the marker stays in the buffer, because consumed
            // has not passed it, and it is parsed again on the next read.
            if (idEnd < 0)
                break;
            const int id = buffer.mid(idStart, idEnd - idStart).toInt();
            consumed = idEnd;
            ++answers;
            // Any id other than the previous one plus 1 counts: a gap, a repeat or a step
            // backwards.
            if (id != m_lastAnswered + 1)
                ++outOfOrder;
            m_lastAnswered = id;
            // The range check keeps stray ids from indexing past answeredAt.
            if (id > 0 && id <= m_expected)
                answeredAt[id] = m_clock.nsecsElapsed();
            // This check comes before the burst trigger, so the last burst's final id (6,000,
            // itself a multiple of 50) ends the job instead of starting another burst.
            if (id == m_expected) {
                finishedAt = m_clock.nsecsElapsed();
                emit finished();
            } else if (m_nextBurst && id % m_burstSize == 0) {
                m_nextBurst();
            }
        }
        buffer.remove(0, consumed);
    }

    QTcpServer *m_server = nullptr;
    QList<QTcpSocket *> m_peers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QTcpSocket *m_active = nullptr;
    QElapsedTimer m_clock;
    std::function<void()> m_nextBurst;
    bool m_announced = false;
    int m_expected = 0;
    int m_burstSize = 0;
    int m_lastAnswered = 0;
    int m_floodLines = 0;
    int m_floodSent = 0;
};

// The reference: splits lines and writes one reply per line, carrying the
// request's id, with no other work.
class BareResponder : public QObject
{
public:
    // The responder is created in main, so it runs in the GUI thread. Each line is taken to begin
    // with the marker, and the reply copies the id between the marker and the next comma.
    explicit BareResponder(quint16 port)
    {
        connect(&m_socket, &QIODevice::readyRead, this, [this] {
            m_buffer += m_socket.readAll();
            QByteArray replies;
            int start = 0;
            int end;
            while ((end = m_buffer.indexOf('\n', start)) >= 0) {
                const int idStart = start + answerMarker.size();
                // Replies are joined with no separator; Host finds each one by its marker, so it
                // needs none.
                replies += answerMarker + m_buffer.mid(idStart, m_buffer.indexOf(',', idStart) - idStart)
                    + R"(,"messageName":"MOVE_OBJECT_RESP","messageType":"CONTROL"},"payload":{}})";
                start = end + 1;
            }
            // Only whole lines are removed, so a partial line waits for the rest of its bytes.
            m_buffer.remove(0, start);
            m_socket.write(replies);
        });
        // The readyRead handler is connected before the connection starts, so no early data
        // arrives without a handler.
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// The longest time the GUI thread went without running its event loop.
class StallMonitor : public QObject
{
public:
    // The precise 1 ms timer ticks only while the event loop runs, so the longest gap between
    // ticks measures the longest time the loop was held; a 40 ms batch shows as a gap of about 40
    // ms.
    StallMonitor()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }

    // Moving m_last to now keeps the time before the reset out of the next measurement.
    void reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    double longestMs() const { return m_longest / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// This wait has no timeout: if the condition never turns true, the benchmark hangs.
// WaitForMoreEvents sleeps until an event arrives.
void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The queued invoke runs the job in the host thread. finished comes back queued, with qApp as
// context, so the flag is set in main's thread. A b of 0 selects the two-argument jobs.
void runJob(Host &host, const char *job, int peer, int a, int b = 0)
{
    bool finished = false;
    const QMetaObject::Connection connection =
        QObject::connect(&host, &Host::finished, qApp, [&finished] { finished = true; }, Qt::QueuedConnection);
    if (b)
        QMetaObject::invokeMethod(&host, job, Qt::QueuedConnection, Q_ARG(int, peer), Q_ARG(int, a), Q_ARG(int, b));
    else
        QMetaObject::invokeMethod(&host, job, Qt::QueuedConnection, Q_ARG(int, peer), Q_ARG(int, a));
    waitFor([&finished] { return finished; });
    // Disconnecting keeps a later job's finished signal from writing to this call's local flag
    // once the call has returned.
    QObject::disconnect(connection);
}

// Depth-first search; the first item with a matching name wins.
QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (root->objectName() == objectName)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

// The button is always the left one; the buttons held are none on release and the left one
// otherwise.
void sendMouse(QQuickWindow *window, QEvent::Type type, QQuickItem *item, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF scenePos = item->mapToScene(at);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, scenePos, scenePos, window->mapToGlobal(scenePos.toPoint()), Qt::LeftButton, buttons,
                      modifiers);
    QCoreApplication::sendEvent(window, &event);
}

// Press and release are both delivered synchronously before this returns.
void sendKey(QQuickWindow *window, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(window, &release);
}

// The GUI thread's wall time for Ctrl+C, which copies synchronously.
double timedCopy(QQuickWindow *window)
{
    // Emptying the clipboard first means each timed copy starts from the same state.
    QGuiApplication::clipboard()->clear();
    QElapsedTimer clock;
    clock.start();
    sendKey(window, Qt::Key_C, Qt::ControlModifier);
    return clock.nsecsElapsed() / 1e6;
}

QString fillLine(int n)
{
    QString line = QStringLiteral("fill line %1 ").arg(n, 7, 10, QLatin1Char('0'));
    return line.leftJustified(lineLength, QLatin1Char('.'));
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen and software are set only when no platform is given, so a platform chosen by the
    // caller is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);
    Startup::registerQmlTypes();
    QQmlApplicationEngine engine;
    Startup::addImportPaths(engine);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QQuickItem *content = window->contentItem();
    QQuickItem *connectButton = findItem(content, QStringLiteral("connectButton"));
    QQuickItem *connectionBox = findItem(content, QStringLiteral("connectionBox"));
    QQuickItem *box = findItem(content, QStringLiteral("messagesBox"));
    QQuickItem *view = box ? findItem(box, QStringLiteral("messagesView")) : nullptr;
    // The log model is reached through the view's model property, so a view with a different kind
    // of model leaves this null.
    auto *model = view ? qobject_cast<MessageLogModel *>(view->property("model").value<QObject *>()) : nullptr;
    if (!connectButton || !connectionBox || !model) {
        std::fprintf(stderr, "the window lacks the connection box or the log\n");
        return 1;
    }
    // The call goes to the QML function on the box, in the GUI thread.
    const auto logLine = [box](const QString &line) {
        QMetaObject::invokeMethod(box, "logNewMessage", Q_ARG(QVariant, line));
    };

    QThread hostThread;
    Host host;
    host.moveToThread(&hostThread);
    hostThread.start();
    int port = 0;
    // The blocking call waits until listen has run in the host thread and has returned the port.
    QMetaObject::invokeMethod(&host, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, port));
    int ready = 0;
    QObject::connect(&host, &Host::ready, &app, [&ready] { ++ready; }, Qt::QueuedConnection);
    connectionBox->setProperty("port", QString::number(port));
    // The click makes the program connect to the host; ready reaches 1 once its first message has
    // been parsed.
    QMetaObject::invokeMethod(connectButton, "clicked");
    waitFor([&ready] { return ready == 1; });
    // The responder is created only after that, so it becomes peer 1 and emits ready on
    // connection.
    BareResponder bare { quint16(port) };
    waitFor([&ready] { return ready == 2; });

    int frames = 0;
    double frameCpuMs = 0;
    // frameCpuMs holds the GUI thread's CPU time at the latest swap, so an update's cost ends at
    // the first frame after the flush.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        ++frames;
        frameCpuMs = threadCpuMs();
    });
    // -1 means no batch has been taken in since the reset; a frame counts only once frames has
    // passed the value set by linesAdded.
    int framesAtFlush = -1;
    // How long the log itself holds the GUI thread when it takes in a batch.
    QElapsedTimer batchClock;
    double longestBatchMs = 0;
    int longestBatchRows = 0;
    int batchRows = 0;
    // The batch clock runs from just before rows are inserted to linesAdded, so it times the log's
    // own intake and not the drawing.
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &app,
                     [&](const QModelIndex &, int first, int last) {
                         batchRows = last - first + 1;
                         batchClock.start();
                     });
    QObject::connect(model, &MessageLogModel::linesAdded, &app, [&] {
        framesAtFlush = frames;
        const double ms = batchClock.nsecsElapsed() / 1e6;
        if (ms > longestBatchMs) {
            longestBatchMs = ms;
            longestBatchRows = batchRows;
        }
    });
    StallMonitor stalls;

    std::printf("Message log and responses under load (offscreen, software rendering)\n");
    std::printf("  %10s %12s %12s %12s %12s %12s %12s %12s\n", "lines held", "update ms", "update max",
                "resp/s", "lat median", "lat p99", "longest stall", "heap/line");
    // The heap per line is the growth from this baseline divided by the lines held, so it also
    // counts whatever else grew.
    const size_t heapAtStart = heapInUse();
    int filled = 0;
    double p99AtZero = 0;
    double p99At100k = 0;
    double worstUpdateAtMillion = 0;
    double heapPerLineAtMillion = 0;
    for (int size : logSizes) {
        // Fill in batches of 10,000 lines, each taken in before the next.
        while (model->lineCount() < size) {
            // Going from 10,000 to 100,000 lines takes 9 batches of 10,000 each.
            const int batch = std::min(10000, size - model->lineCount());
            const int target = model->lineCount() + batch;
            for (int i = 0; i < batch; ++i)
                logLine(fillLine(filled++));
            // The lines can be taken in after logLine returns, so each batch is waited for before
            // the next is sent.
            waitFor([&] { return model->lineCount() >= target; });
        }
        const int held = model->lineCount();
        // With no lines held the figure is 0 instead of a division by zero.
        const double heapPerLine = held ? double(heapInUse() - heapAtStart) / held : 0;

        // GUI-thread CPU time from the first of 100 lines to the frame that shows them.
        std::vector<double> updates;
        for (int u = 0; u < updatesPerSize; ++u) {
            framesAtFlush = -1;
            const double before = threadCpuMs();
            for (int i = 0; i < updateLines; ++i)
                logLine(fillLine(i));
            waitFor([&] { return framesAtFlush >= 0 && frames > framesAtFlush; });
            // This is GUI-thread CPU time, not wall time, from before the first line to the frame
            // that follows the flush.
            updates.push_back(frameCpuMs - before);
        }

        stalls.reset();
        runJob(host, "runBursts", 0, burstsPerSize, burstSize);
        std::vector<double> latencies;
        for (int id = 1; id <= burstsPerSize * burstSize; ++id)
            latencies.push_back((host.answeredAt[id] - host.sentAt[id]) / 1e6);
        // For example, 6,000 answers over 0.5 s give 12,000 responses a second.
        const double rate = burstsPerSize * burstSize / ((host.finishedAt - host.startedAt) / 1e9);
        const double p99 = quantile(latencies, 0.99);
        if (host.outOfOrder || host.answers != burstsPerSize * burstSize)
            std::printf("  answers out of order or missing: %d of %d\n", host.outOfOrder, host.answers);
        std::printf("  %10d %12.2f %12.2f %12.0f %12.2f %12.2f %12.2f %12.0f\n", held, quantile(updates, 0.5),
                    quantile(updates, 1.0), rate, quantile(latencies, 0.5), p99, stalls.longestMs(), heapPerLine);
        if (size == 0)
            p99AtZero = p99;
        if (size == 100000)
            p99At100k = p99;
        if (size == 1000000) {
            worstUpdateAtMillion = quantile(updates, 1.0);
            heapPerLineAtMillion = heapPerLine;
        }
    }

    // A drag from the top row to the 1,000th: pressed on the first, the view
    // scrolled while held (as the wheel or the edge would), released on the
    // last; then Ctrl+C, timed.
    window->requestActivate();
    // The view is put at its top so that row 0 has a delegate to press on.
    QMetaObject::invokeMethod(view, "positionViewAtBeginning");
    const auto rowItem = [view](int row) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        return item;
    };
    const int dragRows = 1000;
    QQuickItem *firstRow = rowItem(0);
    sendMouse(window, QEvent::MouseButtonPress, firstRow, { 2, 2 });
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, dragRows - 1), Q_ARG(int, 0));
    QQuickItem *lastRow = rowItem(dragRows - 1);
    // The release lands 10 pixels from the right edge of row 999, inside the row.
    const QPointF lastPoint(lastRow->width() - 10, 2);
    sendMouse(window, QEvent::MouseMove, lastRow, lastPoint);
    sendMouse(window, QEvent::MouseButtonRelease, lastRow, lastPoint);
    std::vector<double> dragCopies;
    // The same selection is copied 21 times, and the median and 99th percentile are taken over
    // these rounds.
    for (int round = 0; round < 21; ++round)
        dragCopies.push_back(timedCopy(window));
    // Lines are counted as newlines plus 1, since the copied text has no newline after its last
    // line.
    const int draggedLines = QGuiApplication::clipboard()->text().count(QLatin1Char('\n')) + 1;

    // Ctrl+A then Ctrl+C with the log as it stands (just over 1,000,000 lines):
    // the time of each and the heap that stays once the clipboard holds the copy.
    QGuiApplication::clipboard()->clear();
    std::vector<double> selectAllCopies;
    std::vector<double> heapKeptMb;
    std::vector<double> heapAfterClearMb;
    QElapsedTimer selectAllClock;
    for (int round = 0; round < 5; ++round) {
        QGuiApplication::clipboard()->clear();
        // Trimming before each heap reading gives freed memory back, so the reading holds mostly
        // what is still in use.
        malloc_trim(0);
        const size_t heapBefore = heapInUse();
        selectAllClock.start();
        sendKey(window, Qt::Key_A, Qt::ControlModifier);
        sendKey(window, Qt::Key_C, Qt::ControlModifier);
        selectAllCopies.push_back(selectAllClock.nsecsElapsed() / 1e6);
        malloc_trim(0);
        heapKeptMb.push_back((double(heapInUse()) - double(heapBefore)) / 1e6);
        // The fifth round stops before clearing, so its copy stays on the clipboard for
        // copiedChars; heapAfterClearMb ends up with 4 entries.
        if (round == 4)
            break;
        QGuiApplication::clipboard()->clear();
        malloc_trim(0);
        heapAfterClearMb.push_back((double(heapInUse()) - double(heapBefore)) / 1e6);
    }
    const qsizetype copiedChars = QGuiApplication::clipboard()->text().size();
    const int linesAtSelectAll = model->lineCount();
    QGuiApplication::clipboard()->clear();
    // A click in the log ends the selection before the flood.
    QMetaObject::invokeMethod(view, "positionViewAtBeginning");
    sendMouse(window, QEvent::MouseButtonPress, rowItem(0), { 2, 2 });
    sendMouse(window, QEvent::MouseButtonRelease, rowItem(0), { 2, 2 });

    // One line of 500,000 characters, from the call to the frame that shows its start.
    framesAtFlush = -1;
    const size_t heapBeforeLongLine = heapInUse();
    const double beforeLongLine = threadCpuMs();
    // A frame is waited for after the flush, as with the 100-line updates.
    logLine(QString(500000, QLatin1Char('w')));
    waitFor([&] { return framesAtFlush >= 0 && frames > framesAtFlush; });
    const double longLineMs = frameCpuMs - beforeLongLine;
    const double longLineHeapMb = (double(heapInUse()) - double(heapBeforeLongLine)) / 1e6;

    // Paired rounds: the program, then the bare responder, the same requests.
    std::vector<double> ratios;
    std::vector<double> programRates;
    std::vector<double> bareRates;
    // Both halves of a round send the same 20,000 requests; only the program's answers are checked
    // for order and count.
    for (int round = 0; round < roundTripRounds; ++round) {
        runJob(host, "runBackToBack", 0, roundTripRequests);
        const bool programOk = host.outOfOrder == 0 && host.answers == roundTripRequests;
        const double programRate = roundTripRequests / ((host.finishedAt - host.startedAt) / 1e9);
        runJob(host, "runBackToBack", 1, roundTripRequests);
        const double bareRate = roundTripRequests / ((host.finishedAt - host.startedAt) / 1e9);
        if (!programOk)
            std::printf("  round %d: the program's answers were out of order or missing\n", round + 1);
        programRates.push_back(programRate);
        bareRates.push_back(bareRate);
        ratios.push_back(programRate / bareRate);
    }

    stalls.reset();
    // Both batch figures start again here, so the line after the summary shows only batches taken
    // in during the flood.
    longestBatchMs = 0;
    const int heldBeforeFlood = model->lineCount();
    runJob(host, "runFlood", 0, floodLines);
    // The stall is read as soon as the last answer is in, before the wait for the log below.
    const double floodStall = stalls.longestMs();
    const int floodAnswers = host.answers;
    const int floodOutOfOrder = host.outOfOrder;
    const double floodSeconds = (host.finishedAt - host.startedAt) / 1e9;
    // The job ends at the last answer, so the log is waited on separately until it holds every
    // flood line.
    waitFor([&] { return model->lineCount() >= heldBeforeFlood + floodLines; });

    // The host thread is stopped and joined before Host and its sockets go out of scope at the end
    // of main.
    hostThread.quit();
    hostThread.wait();

    std::printf("  one %d-line update at 1,000,000 lines held, worst of %d: %.2f ms of GUI-thread time (target: at most 16)\n",
                updateLines, updatesPerSize, worstUpdateAtMillion);
    // The ratio prints as 0 when the p99 at an empty log was 0.
    std::printf("  99th-percentile latency at 100,000 lines / at 0: %.2f (target: at most 1.50)\n",
                p99AtZero > 0 ? p99At100k / p99AtZero : 0);
    std::printf("  heap per stored %d-character line at 1,000,000 lines: %.0f bytes (target: at most 600)\n",
                lineLength, heapPerLineAtMillion);
    std::printf("  one 500,000-character line: %.2f ms of GUI-thread time to its frame (target: at most 50), "
                "%.1f MB of heap\n",
                longLineMs, longLineHeapMb);
    std::printf("  Ctrl+C of a drag over %d lines, %zu rounds: median %.2f ms, 99th percentile %.2f ms "
                "(target: at most 100)\n",
                draggedLines, dragCopies.size(), quantile(dragCopies, 0.5), quantile(dragCopies, 0.99));
    std::printf("  Ctrl+A then Ctrl+C at %d lines (%lld characters), %zu rounds: median %.0f ms, worst %.0f ms; "
                "heap kept with the copy on the clipboard: median %.0f MB, once the clipboard let it go: %.0f MB\n",
                linesAtSelectAll, static_cast<long long>(copiedChars), selectAllCopies.size(),
                quantile(selectAllCopies, 0.5), quantile(selectAllCopies, 1.0), quantile(heapKeptMb, 0.5),
                quantile(heapAfterClearMb, 0.5));
    std::printf("  control round trip, %d requests back to back, %d paired rounds: program %.0f/s, bare responder %.0f/s (medians)\n",
                roundTripRequests, roundTripRounds, quantile(programRates, 0.5), quantile(bareRates, 0.5));
    std::printf("  program / bare responder, median of the rounds: %.3f (target: at least 0.15)\n", quantile(ratios, 0.5));
    std::printf("  flood of %d lines, every %dth a request: %d of %d answered, %d out of order, %.1f s, "
                "longest GUI-thread stall %.1f ms (target: all, in order, at most 100 ms)\n",
                floodLines, floodRequestEvery, floodAnswers, floodLines / floodRequestEvery, floodOutOfOrder,
                floodSeconds, floodStall);
    std::printf("  longest batch taken into the log during the flood: %.1f ms (%d rows)\n", longestBatchMs,
                longestBatchRows);
    std::printf("  log holds %d lines at the end\n", model->lineCount());
    return 0;
}

#include "bench_log.moc"
