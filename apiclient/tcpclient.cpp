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
    // heap blocks; what is left waits in the system's buffer.
    m_socket->setReadBufferSize(readBufferSize);
    connect(m_socket.get(), &QAbstractSocket::connected, this, &TcpClient::connected);
    connect(m_socket.get(), &QAbstractSocket::disconnected, this, &TcpClient::disconnected);
    connect(m_socket.get(), &QIODevice::readyRead, this, &TcpClient::onReadyRead);
}

TcpClient::~TcpClient()
{
    // Closing while still a whole object lets the owner see the last disconnected.
    m_socket->disconnectFromHost();
    m_socket->abort();
}

void TcpClient::connectToHost()
{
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

void TcpClient::onReadyRead()
{
    m_buffer.append(m_socket->readAll());
    QString line;
    while (m_buffer.takeLine(line))
        emit messageReceived(line);
}
