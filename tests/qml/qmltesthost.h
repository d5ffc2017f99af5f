#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// Plays the host for QML tests: a loopback server on a free port that records
// every byte its client writes and can write lines back.
class QmlTestHost : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int port                 READ port             CONSTANT)
    Q_PROPERTY(QString portText         READ portText         CONSTANT)
    Q_PROPERTY(bool clientConnected     READ clientConnected  NOTIFY clientConnectedChanged)
    Q_PROPERTY(QString received         READ received         NOTIFY receivedChanged)

public:
    explicit QmlTestHost(QObject *parent = nullptr);

    int port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }
    bool clientConnected() const;
    // What the client wrote, decoded as UTF-8.
    QString received() const { return QString::fromUtf8(m_received); }

    Q_INVOKABLE void clearReceived();
    // Writes the UTF-8 text and a line feed to the client.
    Q_INVOKABLE void sendLine(const QString &line);

signals:
    void clientConnectedChanged();
    void receivedChanged();

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_received;
};
