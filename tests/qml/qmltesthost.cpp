/*
 * Listens on a loopback port that the system picks, makes the newest client the one sendLine
 * writes to, and appends every client's bytes to m_received, signalling each change.
 */
#include "qmltesthost.h"

QmlTestHost::QmlTestHost(QObject *parent)
    : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // A later connection replaces m_socket, but an earlier client's readyRead stays
            // connected, so its bytes still land in m_received.
            m_socket = socket;
            connect(socket, &QIODevice::readyRead, this, [this, socket] {
                m_received += socket->readAll();
                emit receivedChanged();
            });
            connect(socket, &QAbstractSocket::disconnected, this,
                    &QmlTestHost::clientConnectedChanged);
            emit clientConnectedChanged();
        }
    });
}

bool QmlTestHost::clientConnected() const
{
    // QPointer turns null once the socket is deleted.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void QmlTestHost::clearReceived()
{
    m_received.clear();
    emit receivedChanged();
}

void QmlTestHost::sendLine(const QString &line)
{
    if (!m_socket)
        return;
    m_socket->write(line.toUtf8() + '\n');
    m_socket->flush();
}
