#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// Plays the host: a loopback server on a free port that records every byte a
// client writes to it and can write bytes back.
class TestHost : public QObject
{
    Q_OBJECT

public:
    TestHost()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_socket = socket;
                ++m_connections;
                connect(socket, &QIODevice::readyRead, this, [this, socket] {
                    if (m_reading)
                        m_received += socket->readAll();
                });
                connect(socket, &QAbstractSocket::disconnected, this,
                        [this] { ++m_disconnections; });
            }
        });
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(m_server.serverPort()); }

    QTcpSocket *socket() const { return m_socket; }
    int connections() const { return m_connections; }
    int disconnections() const { return m_disconnections; }
    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }

    // Everything received so far, once at least size bytes are there.
    bool waitForBytes(int size, int timeoutMs = 5000);

    void write(const QByteArray &bytes)
    {
        m_socket->write(bytes);
        m_socket->flush();
    }

    void closeConnection() { m_socket->disconnectFromHost(); }

    // A host that stops reading: once its small read buffer is full, Qt takes
    // nothing more from the system and TCP holds the client back.
    void stopReading()
    {
        m_reading = false;
        m_socket->setReadBufferSize(64 * 1024);
    }
    void resumeReading()
    {
        m_reading = true;
        m_socket->setReadBufferSize(0);
        // Qt announces no readyRead for what it already holds.
        m_received += m_socket->readAll();
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_received;
    int m_connections = 0;
    int m_disconnections = 0;
    bool m_reading = true;
};
