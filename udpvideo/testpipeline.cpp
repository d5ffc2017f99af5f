/*
 * Checks the address and port texts of a stream target and builds the GStreamer pipeline that
 * sends the test picture there as RTP over UDP. isStreamAddress and streamPort accept only
 * characters that cannot end or extend the udpsink element. streamTarget picks one address from a
 * lookup's answer, sinkAddress writes an address in the form handed to udpsink, and
 * testPipelineDescription joins an address and a port into the description.
 */
#include "testpipeline.h"

#include <QNetworkInterface>

#include <algorithm>

namespace {

bool isAddressCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Blanks, quotes, backslashes, '!' and NUL all fall outside this set, so the text cannot add
    // properties or elements to the description.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
        || u == ':' || u == '-' || u == '_' || u == '%';
}

bool isDecimalDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Where the system's numeric-host parser, which udpsink uses for IPv6, takes an interface
// name as the scope.
bool takesScopeName(const QHostAddress &address)
{
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // In an ff00::/8 multicast address the low four bits of the second byte hold the scope, where
    // 1 is interface-local and 2 is link-local.
    const bool nearMulticast = bytes[0] == 0xff && ((bytes[1] & 0x0f) == 1 || (bytes[1] & 0x0f) == 2);
    return address.isLinkLocal() || nearMulticast;
}

} // namespace

bool isStreamAddress(const QString &address)
{
    // Empty text is refused, and nothing is trimmed here.
    return !address.isEmpty() && std::all_of(address.begin(), address.end(), isAddressCharacter);
}

std::optional<quint16> streamPort(const QString &port)
{
    // Digits only, so signs, blanks and hexadecimal prefixes fail before toUInt; a digit string
    // too long for uint makes toUInt report failure.
    if (port.isEmpty() || !std::all_of(port.begin(), port.end(), isDecimalDigit))
        return std::nullopt;
    bool ok = false;
    const uint number = port.toUInt(&ok, 10);
    // Example: "65536" parses but exceeds 65535, "0" parses but is refused, and "05000" gives
    // 5000.
    if (!ok || number == 0 || number > 65535)
        return std::nullopt;
    return static_cast<quint16>(number);
}

QString sinkAddress(const QHostAddress &address)
{
    const QString scope = address.scopeId();
    if (scope.isEmpty())
        return address.toString();
    // An unknown interface name gives an invalid interface whose index is 0, and the empty result
    // marks the address as unusable.
    const int index = QNetworkInterface::interfaceFromName(scope).index();
    if (index <= 0)
        return {};
    const bool isNumber = std::all_of(scope.begin(), scope.end(), isDecimalDigit);
    // A numeric scope, or one the parser takes by name, stays as written; otherwise the name
    // becomes the index, so "::1%lo" with lo at index 1 becomes "::1%1".
    if (isNumber || takesScopeName(address))
        return address.toString();
    QHostAddress numbered(address);
    numbered.setScopeId(QString::number(index));
    return numbered.toString();
}

QHostAddress streamTarget(const QList<QHostAddress> &addresses)
{
    const auto ipv4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress &address) {
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    });
    if (ipv4 != addresses.end())
        return *ipv4;
    return addresses.isEmpty() ? QHostAddress() : addresses.first();
}

QString testPipelineDescription(const QString &address, quint16 port)
{
    // The port goes in as the number it spells: GStreamer would read "05000" as octal.
    return QStringLiteral("videotestsrc is-live=true do-timestamp=true ! video/x-raw,width=1280,height=720 "
                          "! autovideoconvert ! queue leaky=downstream ! x264enc tune=zerolatency "
                          "! h264parse ! rtph264pay pt=96 ! udpsink host=")
        + address + QStringLiteral(" port=") + QString::number(port);
}
