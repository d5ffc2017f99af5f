#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

#include <zmq.hpp>

// Sends panel configurations to a host over one ZeroMQ DEALER socket.
// Lives in the GUI thread, which alone uses the socket; nothing is locked.
class DynamicGuiController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled  READ isEnabled  NOTIFY enabledChanged)

public:
    explicit DynamicGuiController(QObject *parent = nullptr);
    ~DynamicGuiController() override;

    // Whether the socket is connected to at least one endpoint: an enable that the
    // library refused leaves it as it was.
    bool isEnabled() const { return !m_endpoints.isEmpty(); }

    Q_INVOKABLE QString defaultLeftPanelConfig() const;
    Q_INVOKABLE QString defaultRightPanelConfig() const;
    Q_INVOKABLE QString defaultBottomPanelConfig() const;
    Q_INVOKABLE void enable(const QString &ip);
    Q_INVOKABLE void disable(const QString &ip);
    Q_INVOKABLE void send(const QString &msg);

signals:
    void enabledChanged();

private:
    void setEndpointConnected(const QByteArray &endpoint, bool connected);

    // Null when the library could not make a context; the socket is then empty too.
    std::unique_ptr<zmq::context_t> m_context;
    zmq::socket_t m_zmqSocket;
    QSet<QByteArray> m_endpoints;
};
