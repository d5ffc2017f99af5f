#pragma once

#include <QByteArray>
#include <QObject>
#include <QtGlobal>

class QSocketNotifier;

// Writes to a connected TCP socket through a descriptor of its own, so that
// writing goes on after QTcpSocket has given up the connection: Qt closes the
// socket as soon as the host ends its sending side, and drops what it has not
// written, although the host may still be reading. POSIX descriptors; with
// receivequeue.cpp, the code to port to another socket interface.
// Lives in the GUI thread; nothing is locked.
class SocketWriter : public QObject
{
    Q_OBJECT

public:
    SocketWriter() = default;
    ~SocketWriter() override;

    // Takes a descriptor of its own for the socket; false when none can be had.
    bool open(qintptr socketDescriptor);
    bool isOpen() const { return m_descriptor >= 0; }
    // The socket's descriptor held by the writer, -1 once closed.
    int descriptor() const { return m_descriptor; }

    // Queues the bytes; they go out from the event loop, in the order given.
    void write(const QByteArray &bytes);
    qint64 bytesToWrite() const { return m_backlog.size() - m_written; }

    // Gives up the descriptor; bytes not yet handed to the system are dropped.
    void close();

signals:
    void bytesWritten();
    // The connection is broken (reset, or closed by the host): nothing more goes out.
    void failed();

private:
    void writeBacklog();

    int m_descriptor = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_backlog;
    // Bytes at the front of the backlog already handed to the system.
    int m_written = 0;
};
