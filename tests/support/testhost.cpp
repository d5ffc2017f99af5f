#include "testhost.h"

#include <QEventLoop>
#include <QTimer>

#include <sys/ioctl.h>
#include <sys/socket.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

namespace {

void shutdownSending(QTcpSocket *socket)
{
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
}

} // namespace

TestHost::TestHost(const QHostAddress &address, QObject *parent)
    : QObject(parent)
{
    m_server.listen(address, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_socket = socket;
            m_written = 0;
            m_halfClosePending = false;
            ++m_connections;
            connect(socket, &QIODevice::bytesWritten, this, [this, socket] {
                if (m_halfClosePending && socket == m_socket && socket->bytesToWrite() == 0) {
                    m_halfClosePending = false;
                    shutdownSending(socket);
                }
            });
            connect(socket, &QIODevice::readyRead, this, [this, socket] {
                if (!m_reading)
                    return;
                m_received += socket->readAll();
                emit receivedChanged();
            });
            connect(socket, &QAbstractSocket::disconnected, this, [this] {
                ++m_disconnections;
                emit clientConnectedChanged();
            });
            emit clientConnectedChanged();
        }
    });
}

bool TestHost::clientConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TestHost::clearReceived()
{
    m_received.clear();
    emit receivedChanged();
}

bool TestHost::waitForBytes(int size, int timeoutMs)
{
    // Woken by each read rather than polling: QTest::qWaitFor sleeps 10 ms
    // between looks, which holds a transfer of many megabytes back for seconds.
    if (m_received.size() >= size)
        return true;
    QEventLoop loop;
    connect(this, &TestHost::receivedChanged, &loop, [&] {
        if (m_received.size() >= size)
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return m_received.size() >= size;
}

void TestHost::write(const QByteArray &bytes)
{
    if (!m_socket)
        return;
    m_written += m_socket->write(bytes);
    m_socket->flush();
}

void TestHost::sendLine(const QString &line)
{
    write(line.toUtf8() + '\n');
}

void TestHost::closeConnection()
{
    if (m_socket)
        m_socket->disconnectFromHost();
}

void TestHost::halfClose()
{
    if (!m_socket)
        return;
    // Qt would fail to write what it still holds once the side is shut.
    if (m_socket->bytesToWrite() > 0)
        m_halfClosePending = true;
    else
        shutdownSending(m_socket);
}

void TestHost::resetConnection()
{
    if (!m_socket)
        return;
    const linger resetOnClose{1, 0};
    ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetOnClose,
                 sizeof resetOnClose);
    m_socket->abort();
}

qint64 TestHost::bytesAcknowledged() const
{
    if (!m_socket)
        return 0;
#ifdef SIOCOUTQ
    // What the system still holds of what Qt gave it is unacknowledged.
    int unacknowledged = 0;
    if (::ioctl(int(m_socket->socketDescriptor()), SIOCOUTQ, &unacknowledged) < 0)
        return -1;
    return m_written - m_socket->bytesToWrite() - unacknowledged;
#else
    return -1;
#endif
}

void TestHost::setReceiveBufferSize(int bytes)
{
    // Accepted sockets take it from the listening one, before their window is agreed.
    ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void TestHost::stopReading()
{
    m_reading = false;
    m_socket->setReadBufferSize(64 * 1024);
}

void TestHost::resumeReading()
{
    m_reading = true;
    m_socket->setReadBufferSize(0);
    // Qt announces no readyRead for what it already holds.
    m_received += m_socket->readAll();
    emit receivedChanged();
}
