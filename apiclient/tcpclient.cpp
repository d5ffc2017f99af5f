#include "tcpclient.h"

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
    connect(m_socket.get(), &QAbstractSocket::connected, this, &TcpClient::connected);
    connect(m_socket.get(), &QAbstractSocket::disconnected, this, &TcpClient::onDisconnected);
    connect(m_socket.get(), &QIODevice::readyRead, this, &TcpClient::takeLines);
    connect(m_socket.get(), &QIODevice::bytesWritten, this, &TcpClient::onBytesWritten);
}

TcpClient::~TcpClient()
{
    m_closing = true;
    // Closing while still a whole object lets the owner see the last disconnected.
    m_socket->disconnectFromHost();
    m_socket->abort();
}

void TcpClient::connectToHost()
{
    // A host that never completes the handshake holds an attempt for minutes:
    // a new one replaces it, with the host and port held now.
    const QAbstractSocket::SocketState state = m_socket->state();
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
        m_socket->abort();
    m_socket->connectToHost(m_host, quint16(m_port), QIODevice::ReadWrite,
                            QAbstractSocket::AnyIPProtocol);
}

void TcpClient::disconnectFromHost()
{
    m_socket->disconnectFromHost();
    m_socket->abort();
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
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(data);
}

void TcpClient::onDisconnected()
{
    // The lines that were held back came from this connection: they go out
    // now rather than at the start of the next one.
    m_readingHeld = false;
    if (!m_closing)
        takeLines();
    emit disconnected();
}

void TcpClient::onBytesWritten()
{
    if (m_readingHeld && m_socket->bytesToWrite() < writeBacklogLowMark) {
        m_readingHeld = false;
        // Qt announces no readyRead for bytes it already holds.
        takeLines();
    }
}

void TcpClient::takeLines()
{
    QString line;
    for (;;) {
        // Receivers answer lines through send: with the host not reading, the
        // answers would pile up without end.
        if (m_socket->state() == QAbstractSocket::ConnectedState
                && m_socket->bytesToWrite() > writeBacklogCap) {
            m_readingHeld = true;
            return;
        }
        if (m_readingHeld)
            return;
        if (m_buffer.takeLine(line)) {
            emit messageReceived(line);
            continue;
        }
        if (m_socket->bytesAvailable() <= 0)
            return;
        m_buffer.append(m_socket->readAll());
    }
}
