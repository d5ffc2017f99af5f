#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QSize>
#include <QUdpSocket>
#include <QVector>

// The receiving end of the test stream: a UDP socket on a free loopback port that reads
// RTP datagrams and checks them as H.264 in payload type 96.
class RtpReceiver
{
public:
    explicit RtpReceiver(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));

    bool isBound() const { return m_socket.state() == QUdpSocket::BoundState; }
    QString port() const { return QString::number(m_socket.localPort()); }

    // Reads datagrams until the picture size is known and `frames` frames have ended,
    // for at most `timeoutMs`.
    bool waitForFrames(int frames, int timeoutMs = 15000);

    // Forgets what arrived so far, also what is still queued in the socket.
    void clear();

    // Whether nothing arrives within `ms`.
    bool staysSilentFor(int ms);

    int datagramCount() const { return m_datagrams; }
    int frameCount() const { return m_frames; }
    // The first datagram that was not RTP v2 / payload type 96 / H.264, empty if none.
    QString firstFault() const { return m_fault; }
    // The size that the stream's sequence parameter set gives, invalid until one arrived.
    QSize pictureSize() const { return m_pictureSize; }

private:
    void readPending();
    void check(const QByteArray &datagram);
    void checkNalUnit(const QByteArray &unit);

    QUdpSocket m_socket;
    int m_datagrams = 0;
    int m_frames = 0;
    QString m_fault;
    QSize m_pictureSize;
};
