#pragma once

#include "logclock.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

class TcpClient;

// The API tab's controller: owns the connection to the host, sends every client
// message as a JSON envelope and answers the host's control requests.
// Lives in the GUI thread; the client's signals arrive as direct calls, nothing is locked.
class MessageGenerator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool connected                READ connected                NOTIFY connectionChanged)
    Q_PROPERTY(bool ignoreMessage            READ ignoreMessage            WRITE setIgnoreMessage NOTIFY ignoreMessageChanged)
    Q_PROPERTY(QString streamingDefaultPort  READ streamingDefaultPort     CONSTANT)

public:
    explicit MessageGenerator(QObject *parent = nullptr);
    ~MessageGenerator() override;

    bool connected() const { return m_connected; }
    bool ignoreMessage() const { return m_ignoreMessage; }
    void setIgnoreMessage(bool ignore);
    QString streamingDefaultPort() const;

    Q_INVOKABLE void connectToHost(const QString &ip = QStringLiteral("127.0.0.1"),
                                   const QString &port = QStringLiteral("8082"));
    Q_INVOKABLE void disconnectFromHost();
    Q_INVOKABLE void sendMeterCounterValue(const QString &val, const QString &unit, bool isLateral);
    Q_INVOKABLE void sendInclinationValue(const QString &value, const QString &unit);
    Q_INVOKABLE void sendStartVideoStreaming(const QString &port);
    Q_INVOKABLE void sendPerformVideoAction();
    Q_INVOKABLE void sendObjectValue(const QString &obj, const QString &val);
    Q_INVOKABLE void updateErrorCode(int errorCode);
    Q_INVOKABLE void updateMsgStatus(bool status);
    Q_INVOKABLE void updateErrorDsc(const QString &description);
    Q_INVOKABLE void updateVideoAction(int videoAction);
    Q_INVOKABLE void sendCreateFreeText(const QString &text, int x, int y, int visibleTime,
                                        const QString &textColor, const QString &backColor);
    Q_INVOKABLE void sendSettingInfoReq(const QString &setting);
    Q_INVOKABLE void sendSetupMessage(const QString &msg, const QVariant &payload);
    Q_INVOKABLE void sendMessage(const QString &msg);
    Q_INVOKABLE void sendMonitoringMessage(const QString &messageName, const QVariant &payload);

signals:
    void connectionChanged();
    void ignoreMessageChanged();
    void msgReceived(const QString &message);
    void rawMsgReceived(const QString &message);

public slots:
    void onMessageReceived(const QString &message);

private:
    void onClientConnected();
    void onClientDisconnected();
    void onUnfinishedLine(const QString &text);
    void onLineDropped(qint64 length);
    // The line for the message log, with the source of the connection it came on.
    QString logLine(const QString &text);
    void sendChooseApiVersion();

    // A signed id so that a request's negative id comes back unchanged.
    static QJsonObject buildHeader(const QString &messageName, const QString &messageType,
                                   qint64 messageId = 102);
    static QByteArray buildMessage(const QJsonObject &header, const QJsonObject &payload);
    void sendEnvelope(const QString &messageName, const QString &messageType,
                      const QJsonObject &payload, qint64 messageId = 102);

    QJsonObject controlResponsePayload() const;
    void sendControlResponse(const QString &responseName, qint64 messageId);

    static QJsonObject meterCounterPayload(const QString &val, const QString &unit, bool isLateral);
    static QJsonObject objectValuePayload(const QString &obj, const QString &val);
    static QVariant typedObjectValue(const QString &name, const QString &value);
    static QJsonObject startVideoStreamingPayload(int port);
    QJsonObject performVideoActionPayload() const;

    std::unique_ptr<TcpClient> m_client;
    bool m_connected = false;
    bool m_ignoreMessage = false;
    // What the tester set for the answers to control requests.
    struct ResponseValues
    {
        bool status = true;
        int errorCode = 0;
        QString error;

        bool operator==(const ResponseValues &other) const
        {
            return status == other.status && errorCode == other.errorCode && error == other.error;
        }
    };
    ResponseValues m_response;
    int m_videoAction = 0;
    LogClock m_logClock;
    // Each response's bytes after its id, as the JSON writer made them for
    // the values they were made for.
    ResponseValues m_responseTailsMadeFor;
    QHash<QString, QByteArray> m_responseTails;
};
