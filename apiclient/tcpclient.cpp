#include "tcpclient.h"

#include "receivequeue.h"

#include <QTcpSocket>

namespace {
constexpr qint64 readBufferSize = 256 * 1024;
}

TcpClient::TcpClient(const QString &host, int port)
    : m_socket(std::make_unique<QTcpSocket>())
    , m_host(host)
    , m_port(port)
{
    // Reads of bounded size keep memory flat under a flood and reuse the same
    // heap blocks; what is left waits in the system's buffer. While reading is
    // held, a full buffer also makes Qt stop reading, so TCP holds the host back.
    m_socket->setReadBufferSize(readBufferSize);
    connect(m_socket.get(), &QAbstractSocket::connected, this, &TcpClient::onSocketConnected);
    connect(m_socket.get(), &QAbstractSocket::disconnected, this, &TcpClient::onSocketDisconnected);
    connect(m_socket.get(), &QIODevice::readyRead, this, &TcpClient::takeLines);
    connect(&m_writer, &SocketWriter::bytesWritten, this, &TcpClient::onBytesWritten);
    connect(&m_writer, &SocketWriter::failed, this, &TcpClient::onWriteFailed);
}

TcpClient::~TcpClient()
{
    m_closing = true;
    m_writer.close();
    m_inputOpen = m_outputOpen = false;
    m_socket->disconnectFromHost();
    m_socket->abort();
    // Closing while still a whole object lets the owner see the last disconnected.
    if (m_connected) {
        m_connected = false;
        emit disconnected();
    }
}

void TcpClient::connectToHost()
{
    if (!m_connected) {
        startAttempt();
        return;
    }
    if (!m_inputOpen && !m_outputOpen) {
        // Ended by a receiver of one of its lines: the rest of them go out
        // first, then disconnected, then this attempt.
        m_attemptPending = true;
        return;
    }
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        // Refused by the socket, with its warning; the connection stays.
        m_socket->connectToHost(m_host, quint16(m_port), QIODevice::ReadWrite,
                                QAbstractSocket::AnyIPProtocol);
        return;
    }
    qWarning("Still answering %s:%d, which has stopped sending: a new connection is refused",
             qPrintable(m_connectionHost), m_connectionPort);
}

void TcpClient::startAttempt()
{
    // A host that never completes the handshake holds an attempt for minutes:
    // a new one replaces it, with the host and port held now.
    const QAbstractSocket::SocketState state = m_socket->state();
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
        m_socket->abort();
    m_attemptHost = m_host;
    m_attemptPort = m_port;
    m_socket->connectToHost(m_host, quint16(m_port), QIODevice::ReadWrite,
                            QAbstractSocket::AnyIPProtocol);
}

void TcpClient::disconnectFromHost()
{
    m_attemptPending = false;
    if (!m_connected) {
        // Cancels an attempt under way.
        m_socket->disconnectFromHost();
        m_socket->abort();
        return;
    }
    endConnection();
}

void TcpClient::setHost(const QString &host)
{
    m_host = host;
}

void TcpClient::setPort(int port)
{
    m_port = port;
}

void TcpClient::send(const QByteArray &data)
{
    if (m_outputOpen)
        m_writer.write(data);
}

qint64 TcpClient::bytesUnread() const
{
    return m_socket->bytesAvailable();
}

void TcpClient::onSocketConnected()
{
    if (!m_writer.open(m_socket->socketDescriptor())) {
        qWarning("No descriptor left to write to %s:%d: connection given up",
                 qPrintable(m_attemptHost), m_attemptPort);
        m_socket->abort();
        return;
    }
    m_connected = m_inputOpen = m_outputOpen = true;
    m_readingHeld = false;
    m_connectionHost = m_attemptHost;
    m_connectionPort = m_attemptPort;
    emit connected();
}

// The socket gives up the connection when the host ends its sending side,
// resets it or the network fails; the host may still read the answers.
void TcpClient::onSocketDisconnected()
{
    if (!m_connected || !m_inputOpen)
        return;
    closeInput();
    takeLines();
}

void TcpClient::onBytesWritten()
{
    const qint64 waiting = m_writer.bytesToWrite();
    if (m_readingHeld && waiting < m_writeBacklogCap / 2) {
        m_readingHeld = false;
        // Qt announces no readyRead for bytes it already holds.
        takeLines();
    } else if (!m_inputOpen && waiting == 0) {
        takeLines();
    }
}

// The host is gone: what reached the client still goes out, unanswered.
void TcpClient::onWriteFailed()
{
    endConnection();
}

void TcpClient::endConnection()
{
    m_readingHeld = false;
    // Input first: the writer's descriptor is the way to what the system still holds.
    if (m_inputOpen)
        closeInput();
    if (m_outputOpen) {
        m_outputOpen = false;
        m_writer.close();
    }
    takeLines();
}

// Qt clears its read buffer when it closes, and the system's receive queue
// goes with the socket: both are taken first, in the order they arrived.
void TcpClient::closeInput()
{
    m_inputOpen = false;
    m_buffer.append(m_socket->readAll());
    if (m_writer.isOpen())
        m_buffer.append(takeReceiveQueue(m_writer.descriptor()));
    m_socket->disconnectFromHost();
    m_socket->abort();
}

void TcpClient::takeLines()
{
    if (m_takingLines || m_closing)
        return;
    m_takingLines = true;
    bool allTaken = false;
    QString line;
    while (!allTaken) {
        // Receivers answer lines through send: with the host not reading, the
        // answers would pile up without end.
        if (m_outputOpen) {
            if (m_writer.bytesToWrite() > m_writeBacklogCap)
                m_readingHeld = true;
            if (m_readingHeld)
                break;
        }
        switch (m_buffer.take(line)) {
        case LineFramer::Taken::Line:
            emit messageReceived(line);
            break;
        case LineFramer::Taken::Dropped:
            emit lineDropped(m_buffer.droppedLength());
            break;
        case LineFramer::Taken::Nothing:
            if (m_inputOpen && m_socket->bytesAvailable() > 0)
                m_buffer.append(m_socket->readAll());
            else
                allTaken = true;
            break;
        }
    }
    if (allTaken && connectionIsOver()) {
        finishConnection();
        return;
    }
    m_takingLines = false;
}

bool TcpClient::connectionIsOver() const
{
    return m_connected && !m_inputOpen && (!m_outputOpen || m_writer.bytesToWrite() == 0);
}

void TcpClient::finishConnection()
{
    // Everything is written: the system sends what it holds, then closes.
    m_writer.close();
    m_outputOpen = false;
    m_readingHeld = false;
    QString tail;
    switch (m_buffer.takeUnfinished(tail)) {
    case LineFramer::Taken::Line:
        emit unfinishedLineReceived(tail);
        break;
    case LineFramer::Taken::Dropped:
        emit lineDropped(m_buffer.droppedLength());
        break;
    case LineFramer::Taken::Nothing:
        break;
    }
    m_connected = false;
    m_takingLines = false;
    emit disconnected();
    if (m_attemptPending) {
        m_attemptPending = false;
        startAttempt();
    }
}
