#pragma once

#include "lineframer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QTcpSocket;

// The one TCP connection to the host: writes outgoing bytes unchanged and
// emits one messageReceived per incoming LF-terminated line.
// Lives in the GUI thread; signals reach receivers as direct calls, nothing is locked.
class TcpClient : public QObject
{
    Q_OBJECT

public:
    // While more bytes than this wait to be written, no further line is taken
    // from the host; reading goes on once they fall below the low mark.
    static constexpr qint64 writeBacklogCap = 16 * 1024 * 1024;
    static constexpr qint64 writeBacklogLowMark = writeBacklogCap / 2;

    TcpClient(const QString &host, int port);
    ~TcpClient() override;

    void connectToHost();
    void disconnectFromHost();
    void setHost(const QString &host);
    void setPort(int port);
    void send(const QByteArray &data);

    QString host() const { return m_host; }
    int port() const { return m_port; }
    // True while reading waits for the host to take the bytes written to it.
    bool isReadingHeld() const { return m_readingHeld; }

signals:
    void connected();
    void disconnected();
    void messageReceived(const QString &msg);

private:
    void onDisconnected();
    void onBytesWritten();
    void takeLines();

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    int m_port;
    // Bytes after the last LF; kept across connections like any unfinished line.
    LineFramer m_buffer;
    bool m_readingHeld = false;
    // Lines still framed when the client is destroyed reach no receiver.
    bool m_closing = false;
};
