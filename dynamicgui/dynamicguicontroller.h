#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include <zmq.hpp>

// Sends panel configurations to a host over one ZeroMQ DEALER socket.
// Lives in the GUI thread, which alone uses the socket; nothing is locked.
class DynamicGuiController : public QObject
{
    Q_OBJECT

public:
    explicit DynamicGuiController(QObject *parent = nullptr);
    ~DynamicGuiController() override;

    Q_INVOKABLE QString defaultLeftPanelConfig() const;
    Q_INVOKABLE QString defaultRightPanelConfig() const;
    Q_INVOKABLE QString defaultBottomPanelConfig() const;
    Q_INVOKABLE void enable(const QString &ip);
    Q_INVOKABLE void disable(const QString &ip);
    Q_INVOKABLE void send(const QString &msg);

private:
    // Null when the library could not make a context; the socket is then empty too.
    std::unique_ptr<zmq::context_t> m_context;
    zmq::socket_t m_zmqSocket;
};
