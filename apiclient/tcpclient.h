#pragma once

#include "lineframer.h"
#include "socketwriter.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QTcpSocket;

// The one TCP connection to the host: writes outgoing bytes unchanged and
// emits one messageReceived per incoming LF-terminated line.
//
// A connection lasts from connected to disconnected. Every line that reached
// the client is emitted before disconnected, once and in order, whatever ends
// the connection; a host that ends its sending side while it reads on gets
// the answers to all of its lines before the client closes.
//
// Bytes keep their order because they are taken from one place at a time:
// from the socket (Qt's read buffer) while the input is open, and only once
// it is closed, after what Qt holds, from the system's receive queue through
// the writer's descriptor. Nothing else reads that descriptor.
// Lives in the GUI thread; signals reach receivers as direct calls, nothing is locked.
class TcpClient : public QObject
{
    Q_OBJECT

public:
    // While more bytes than the cap wait to be written, no further line is
    // taken from the host; reading goes on once they fall below half of it.
    static constexpr qint64 defaultWriteBacklogCap = 16 * 1024 * 1024;

    TcpClient(const QString &host, int port);
    ~TcpClient() override;

    void connectToHost();
    void disconnectFromHost();
    void setHost(const QString &host);
    void setPort(int port);
    void send(const QByteArray &data);
    // Tests lower these, so that a host holds the client back, or sends a line
    // too long, with less traffic.
    void setWriteBacklogCap(qint64 bytes) { m_writeBacklogCap = bytes; }
    void setMaxLineLength(int bytes) { m_buffer.setMaxLineLength(bytes); }

    QString host() const { return m_host; }
    int port() const { return m_port; }
    // Where the lines being emitted come from: the host and port the current
    // connection was made with, or, without one, those of the next attempt.
    QString connectionHost() const { return m_connected ? m_connectionHost : m_host; }
    int connectionPort() const { return m_connected ? m_connectionPort : m_port; }
    // True while reading waits for the host to take the bytes written to it.
    bool isReadingHeld() const { return m_readingHeld; }
    // Bytes the socket has read from the host that no line has been taken from yet.
    qint64 bytesUnread() const;
    int maxLineLength() const { return m_buffer.maxLineLength(); }

signals:
    void connected();
    void disconnected();
    void messageReceived(const QString &msg);
    // What followed the last LF when the connection ended: never a message.
    void unfinishedLineReceived(const QString &text);
    // A line longer than maxLineLength(), of length bytes, was not emitted.
    void lineDropped(qint64 length);

private:
    void startAttempt();
    void onSocketConnected();
    void onSocketDisconnected();
    void onBytesWritten();
    void onWriteFailed();
    void endConnection();
    void closeInput();
    void takeLines();
    bool connectionIsOver() const;
    void finishConnection();

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    int m_port;
    // Bytes after the last LF of the current connection.
    LineFramer m_buffer;
    // Writes go through a descriptor of their own: see SocketWriter.
    SocketWriter m_writer;
    qint64 m_writeBacklogCap = defaultWriteBacklogCap;

    QString m_attemptHost;
    int m_attemptPort = 0;
    QString m_connectionHost;
    int m_connectionPort = 0;

    bool m_connected = false;
    // The socket still reads from the host.
    bool m_inputOpen = false;
    // Answers can still reach the host.
    bool m_outputOpen = false;
    bool m_readingHeld = false;
    // Set while lines are being emitted: a receiver's call that ends the
    // connection leaves the rest of them to the emitting loop, in order.
    bool m_takingLines = false;
    // An attempt asked for while the lines of the ended connection still go out.
    bool m_attemptPending = false;
    // Lines still framed when the client is destroyed reach no receiver.
    bool m_closing = false;
};
