#include "dynamicguicontroller.h"

#include "defaultpanelconfigs.h"

#include <QByteArray>
#include <QDebug>

#include <cstring>

namespace {

const QString dynamicGuiEndpointTemplate = QStringLiteral("tcp://%1:52943");

// A send that the library can't queue (no host connected, or its queue full)
// gives up after this long instead of freezing the user interface.
constexpr int sendTimeoutMs = 200;

// Undelivered messages are kept this long at exit, then dropped, so that closing
// the window never waits for a host that is absent.
constexpr int lingerMs = 200;

QByteArray endpointFor(const QString &ip)
{
    return dynamicGuiEndpointTemplate.arg(ip).toUtf8();
}

void warnZmqError(const char *operation, const QByteArray &endpoint, const zmq::error_t &error)
{
    QDebug warning = qWarning();
    warning << operation;
    if (!endpoint.isEmpty())
        warning << QString::fromUtf8(endpoint);
    warning << "failed: ZeroMQ error" << error.num() << QString::fromLocal8Bit(error.what());
}

} // namespace

DynamicGuiController::DynamicGuiController(QObject *parent)
    : QObject(parent)
{
    // QML creates this object, so a failure here must not throw: the tab goes on
    // without a socket and every operation on it is refused by the library (ENOTSOCK).
    try {
        auto context = std::make_unique<zmq::context_t>(1, 1023);
        zmq::socket_t socket(*context, zmq::socket_type::dealer);
        socket.set(zmq::sockopt::sndtimeo, sendTimeoutMs);
        socket.set(zmq::sockopt::linger, lingerMs);
        m_zmqSocket = std::move(socket);
        m_context = std::move(context);
    } catch (const zmq::error_t &error) {
        warnZmqError("DynamicGuiController: creating the ZeroMQ socket", {}, error);
    }
}

DynamicGuiController::~DynamicGuiController()
{
    m_zmqSocket.close();
    m_context.reset();
}

QString DynamicGuiController::defaultLeftPanelConfig() const
{
    return DefaultPanelConfigs::left();
}

QString DynamicGuiController::defaultRightPanelConfig() const
{
    return DefaultPanelConfigs::right();
}

QString DynamicGuiController::defaultBottomPanelConfig() const
{
    return DefaultPanelConfigs::bottom();
}

void DynamicGuiController::enable(const QString &ip)
{
    const QByteArray endpoint = endpointFor(ip);
    try {
        m_zmqSocket.connect(endpoint.constData());
        setEndpointConnected(endpoint, true);
    } catch (const zmq::error_t &error) {
        warnZmqError("DynamicGuiController::enable", endpoint, error);
    }
}

void DynamicGuiController::disable(const QString &ip)
{
    const QByteArray endpoint = endpointFor(ip);
    try {
        m_zmqSocket.disconnect(endpoint.constData());
        setEndpointConnected(endpoint, false);
    } catch (const zmq::error_t &error) {
        warnZmqError("DynamicGuiController::disable", endpoint, error);
    }
}

void DynamicGuiController::setEndpointConnected(const QByteArray &endpoint, bool connected)
{
    const bool wasEnabled = isEnabled();
    if (connected)
        m_endpoints.insert(endpoint);
    else
        m_endpoints.remove(endpoint);
    if (isEnabled() != wasEnabled)
        emit enabledChanged();
}

void DynamicGuiController::send(const QString &msg)
{
    const QByteArray bytes = msg.toUtf8();
    try {
        zmq::message_t message(static_cast<size_t>(bytes.size()));
        if (!bytes.isEmpty())
            std::memcpy(message.data(), bytes.constData(), message.size());
        // An empty result is EAGAIN: the library could not queue it in time; it is dropped.
        (void)m_zmqSocket.send(message, zmq::send_flags::none);
    } catch (const zmq::error_t &error) {
        warnZmqError("DynamicGuiController::send", {}, error);
    }
}
