#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// The fixed H.264 RTP test stream. The address and port come from the tester and are
// spliced into a GStreamer pipeline description, so they are checked first: a text that
// the description syntax could read as more than a value is refused.

// Whether `address` (already trimmed) is a host name or a numeric IPv4/IPv6 address
// made only of letters, digits and ". : - _ %".
bool isStreamAddress(const QString &address);

// The port number that `port` (already trimmed) spells in decimal digits, if it is 1 to 65535:
// udpsink takes 0 but then fails every send.
std::optional<quint16> streamPort(const QString &port);

// How udpsink is to be given `address`, which QHostAddress read from the tester's text: Qt's
// own text of it, which is a canonically written address unchanged, and which udpsink reads
// (it takes IPv4 only as four decimal numbers without leading zeros, so not "127.1"). A scope
// given as an interface name becomes the interface's number, except on the addresses where
// udpsink reads names (link-local, and multicast of interface or link scope). Empty when the
// scope names no interface of this machine.
QString sinkAddress(const QHostAddress &address);

// Of the addresses a host name resolves to, the one to stream to: the first IPv4 one,
// since receivers mostly listen on IPv4 (and a dual-stack one hears it too), else the
// first; null for none.
QHostAddress streamTarget(const QList<QHostAddress> &addresses);

// The description that streams the test picture to `address` and `port`; `address`
// must have passed isStreamAddress.
QString testPipelineDescription(const QString &address, quint16 port);
