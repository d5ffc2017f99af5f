#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// Plays the host: a loopback server on a free port that records every byte
// its client writes and can write bytes back. The last client to connect is
// the one written to. QML tests reach it through its properties.
class TestHost : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int port                 READ port             CONSTANT)
    Q_PROPERTY(QString portText         READ portText         CONSTANT)
    Q_PROPERTY(bool clientConnected     READ clientConnected  NOTIFY clientConnectedChanged)
    Q_PROPERTY(QString received         READ receivedText     NOTIFY receivedChanged)

public:
    explicit TestHost(const QHostAddress &address = QHostAddress::LocalHost, QObject *parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    int port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }

    QTcpSocket *socket() const { return m_socket; }
    bool clientConnected() const;
    int connections() const { return m_connections; }
    int disconnections() const { return m_disconnections; }

    QByteArray received() const { return m_received; }
    // What the client wrote, decoded as UTF-8.
    QString receivedText() const { return QString::fromUtf8(m_received); }
    Q_INVOKABLE void clearReceived();
    // True once at least size bytes have been received.
    bool waitForBytes(int size, int timeoutMs = 5000);

    void write(const QByteArray &bytes);
    // Writes the UTF-8 text and a line feed.
    Q_INVOKABLE void sendLine(const QString &line);
    void closeConnection();
    // Ends the sending side (shutdown), once what was written has gone to the
    // system, and goes on reading: a script's way of saying "that was all".
    void halfClose();
    // Ends the connection with a reset instead of the usual close.
    void resetConnection();
    // Bytes written to the client that its system has acknowledged: what it
    // took from the network, whether or not the client has read it yet.
    qint64 bytesAcknowledged() const;

    // The system's receive buffer of connections accepted from now on; small,
    // it makes a host that stops reading hold its client back sooner.
    void setReceiveBufferSize(int bytes);

    // A host that stops reading: once its small read buffer is full, Qt takes
    // nothing more from the system and TCP holds the client back.
    void stopReading();
    void resumeReading();

signals:
    void clientConnectedChanged();
    void receivedChanged();

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_received;
    qint64 m_written = 0;
    int m_connections = 0;
    int m_disconnections = 0;
    bool m_reading = true;
    bool m_halfClosePending = false;
};
