/*
 * Relays between a TcpClient and the UI. The client's connection signals update the connected
 * property and trigger the API version choice. Each received line is logged with its time and
 * source. Unless messages are ignored, the line is also re-emitted raw and checked for a CONTROL
 * request to answer. Every outgoing message is a compact JSON envelope of a header (id, type,
 * name) and a payload, put together by sendEnvelope. Control answers take their status, error code
 * and description from values the UI sets beforehand; their bytes after the id are cached per
 * response name until those values change.
 */
#include "messagegenerator.h"

#include "tcpclient.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringBuilder>

#include <cmath>
#include <limits>

namespace {

const QString setupMessageType = QStringLiteral("SETUP");

// The control requests answered, in the order they are compared, with their responses.
const struct
{
    QLatin1String request;
    QLatin1String response;
} controlRequests[] = {
    {QLatin1String("CHANGE_OBJECT_VALUE_REQ"), QLatin1String("CHANGE_OBJECT_VALUE_RESP")},
    {QLatin1String("MOVE_OBJECT_REQ"), QLatin1String("MOVE_OBJECT_RESP")},
    {QLatin1String("ACTION_OBJECT_TRIGGER_REQ"), QLatin1String("ACTION_OBJECT_TRIGGER_RESP")},
    {QLatin1String("CHANGE_METER_COUNTER_VALUE_REQ"), QLatin1String("CHANGE_METER_COUNTER_VALUE_RESP")},
};

const QString controlMessageType = QStringLiteral("CONTROL");

// The writer sorts keys, so messageId opens every envelope.
const QByteArray idPrefix = QByteArrayLiteral(R"({"header":{"messageId":)");

// A whole number in the signed 32-bit range, or 0 for anything else.
qint64 readMessageId(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double id = value.toDouble();
    // A fraction, a value outside signed 32 bits or a non-number gives 0: -7 stays -7, while 3.5,
    // 2147483648 or "7" all become 0.
    if (std::floor(id) != id || id < std::numeric_limits<qint32>::min()
            || id > std::numeric_limits<qint32>::max())
        return 0;
    return qint64(id);
}

// A text that gives no number JSON can carry gives 0: one that doesn't convert,
// one out of the range of a double ("1e400"), and "inf" or "nan", which convert
// but which the JSON writer would send as null where the host reads a number.
double decimalTextToDouble(QString text)
{
    // Both separators are accepted, so "3,14" becomes "3.14" and gives 3.14.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

MessageGenerator::MessageGenerator(QObject *parent)
    : QObject(parent)
    , m_client(std::make_unique<TcpClient>(QStringLiteral("localhost"), 8095))
{
    // A dynamic property, read back by sendChooseApiVersion as the value of the CHOOSE_API_VERSION
    // payload.
    setProperty("ApiVersion", QVariant(int(2)));
    // The client starts out aimed at localhost:8095, and its signals are wired once here, so every
    // later connection reports through these same handlers.
    connect(m_client.get(), &TcpClient::connected, this, &MessageGenerator::onClientConnected);
    connect(m_client.get(), &TcpClient::disconnected, this, &MessageGenerator::onClientDisconnected);
    connect(m_client.get(), &TcpClient::messageReceived, this, &MessageGenerator::onMessageReceived);
    connect(m_client.get(), &TcpClient::unfinishedLineReceived, this, &MessageGenerator::onUnfinishedLine);
    connect(m_client.get(), &TcpClient::lineDropped, this, &MessageGenerator::onLineDropped);
}

MessageGenerator::~MessageGenerator() = default;

void MessageGenerator::setIgnoreMessage(bool ignore)
{
    // Emitting only on an actual change keeps QML bindings from re-evaluating for nothing.
    if (m_ignoreMessage == ignore)
        return;
    m_ignoreMessage = ignore;
    emit ignoreMessageChanged();
}

QString MessageGenerator::streamingDefaultPort() const
{
    return QString::number(5000);
}

void MessageGenerator::connectToHost(const QString &ip, const QString &port)
{
    QHostAddress address;
    // An address that doesn't parse leaves the previous host in place; a valid one is handed over
    // in QHostAddress's canonical text form.
    if (address.setAddress(ip))
        m_client->setHost(address.toString());
    else
        qDebug() << "Wrong IP addr: " << ip;

    // A number outside the port range would be cut to 16 bits and reach another port.
    bool ok = false;
    const int portNumber = port.toInt(&ok, 10);
    // E.g. "70000" fails here and the previous port is kept, rather than the value being cut to
    // 4464.
    if (ok && portNumber >= 0 && portNumber <= 65535)
        m_client->setPort(portNumber);
    else
        qDebug() << "Wrong port: " << port;

    // Runs even after a rejected address or port, with whatever host and port the client held
    // before.
    m_client->connectToHost();
}

void MessageGenerator::disconnectFromHost()
{
    m_client->disconnectFromHost();
}

void MessageGenerator::onClientConnected()
{
    m_connected = true;
    emit connectionChanged();
    // Every connection, reconnects included, starts with the CHOOSE_API_VERSION setup message.
    sendChooseApiVersion();
}

void MessageGenerator::onClientDisconnected()
{
    m_connected = false;
    emit connectionChanged();
}

// Gives e.g. "[12:03:07][localhost:8095]: text"; LogClock reuses the time text for the rest of its
// second.
QString MessageGenerator::logLine(const QString &text)
{
    // One allocation for the whole line: this runs for every line the host sends.
    return QLatin1Char('[') % m_logClock.timeOfDay() % QLatin1String("][")
            % m_client->connectionHost() % QLatin1Char(':')
            % QString::number(quint32(m_client->connectionPort())) % QLatin1String("]: ") % text;
}

// Shown so that the tester sees what the host sent before the connection
// ended; it is no message, so nothing else happens with it.
void MessageGenerator::onUnfinishedLine(const QString &text)
{
    emit msgReceived(logLine(text));
}

void MessageGenerator::onLineDropped(qint64 length)
{
    // The cap is read from the client when the line is logged, e.g. "Incoming line of 20000000
    // bytes dropped: longer than 16777216 bytes".
    emit msgReceived(logLine(QStringLiteral("Incoming line of %1 bytes dropped: longer than %2 bytes")
                                     .arg(length).arg(m_client->maxLineLength())));
}

void MessageGenerator::onMessageReceived(const QString &message)
{
    // Logged before the ignore check, so ignored messages still show up in the log.
    emit msgReceived(logLine(message));

    if (m_ignoreMessage) {
        qDebug() << "message will be ignored.";
        return;
    }

    // Only messages that are not ignored reach raw listeners and can be answered.
    emit rawMsgReceived(message);

    // Text that isn't a JSON object, or has no header object, yields an empty header, so the type
    // test below returns without logging.
    const QJsonObject header = QJsonDocument::fromJson(message.toUtf8())
                                       .object().value(QLatin1String("header")).toObject();
    if (header.value(QLatin1String("messageType")).toString() != controlMessageType)
        return;

    const QString name = header.value(QLatin1String("messageName")).toString();
    // The first match in the table wins, and the request's id is echoed back, or 0 when
    // readMessageId rejects it.
    for (const auto &control : controlRequests) {
        if (name == control.request) {
            sendControlResponse(control.response, readMessageId(header.value(QLatin1String("messageId"))));
            return;
        }
    }
    // A CONTROL message with an unknown name is only logged and gets no answer.
    qDebug() << "undefinded message name: " << name;
}

QJsonObject MessageGenerator::buildHeader(const QString &messageName, const QString &messageType,
                                          qint64 messageId)
{
    QJsonObject header;
    header.insert(QStringLiteral("messageId"), messageId);
    header.insert(QStringLiteral("messageType"), messageType);
    header.insert(QStringLiteral("messageName"), messageName);
    return header;
}

QByteArray MessageGenerator::buildMessage(const QJsonObject &header, const QJsonObject &payload)
{
    QJsonObject envelope;
    envelope.insert(QStringLiteral("header"), header);
    envelope.insert(QStringLiteral("payload"), payload);
    // Compact output has no spaces or line breaks, and QJsonObject orders keys itself, not in the
    // insertion order above.
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

void MessageGenerator::sendEnvelope(const QString &messageName, const QString &messageType,
                                    const QJsonObject &payload, qint64 messageId)
{
    m_client->send(buildMessage(buildHeader(messageName, messageType, messageId), payload));
}

void MessageGenerator::sendChooseApiVersion()
{
    const QJsonObject payload =
            QJsonObject::fromVariantMap({{QStringLiteral("value"), property("ApiVersion")}});
    sendEnvelope(QStringLiteral("CHOOSE_API_VERSION"), setupMessageType, payload);
}

QJsonObject MessageGenerator::controlResponsePayload() const
{
    QJsonObject payload;
    payload.insert(QStringLiteral("status"), m_response.status);
    payload.insert(QStringLiteral("errorCode"), m_response.errorCode);
    payload.insert(QStringLiteral("error"), m_response.error);
    return payload;
}

void MessageGenerator::sendControlResponse(const QString &responseName, qint64 messageId)
{
    // Writing the whole envelope for every request would halve the rate at
    // which the program answers a flood of them; only the id differs.
    if (!(m_response == m_responseTailsMadeFor)) {
        // Any change to status, code or description throws away every cached tail, so an update
        // takes effect from the next answer on.
        m_responseTailsMadeFor = m_response;
        m_responseTails.clear();
    }
    auto tail = m_responseTails.constFind(responseName);
    if (tail == m_responseTails.constEnd()) {
        const QJsonObject payload = controlResponsePayload();
        // Built once per name with id 0, so everything after that "0" is the same for every id.
        const QByteArray whole =
                buildMessage(buildHeader(responseName, controlMessageType, 0), payload);
        // What follows the id can stand for every id only while the writer puts the id first.
        if (!whole.startsWith(idPrefix + "0,")) {
            // Nothing is cached on this path, so each such request is answered with a fully
            // written envelope.
            sendEnvelope(responseName, controlMessageType, payload, messageId);
            return;
        }
        // mid skips the prefix and the one-character "0" and keeps the tail from the comma on;
        // with id 42 the answer reads prefix, "42", then ",\"messageName\":...".
        tail = m_responseTails.insert(responseName, whole.mid(idPrefix.size() + 1));
    }
    const QByteArray id = QByteArray::number(messageId);
    QByteArray response;
    // Sized once from its three parts, so the appends below don't reallocate.
    response.reserve(idPrefix.size() + id.size() + tail->size());
    response.append(idPrefix).append(id).append(*tail);
    m_client->send(response);
}

QJsonObject MessageGenerator::meterCounterPayload(const QString &val, const QString &unit,
                                                  bool isLateral)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("isLateral"), isLateral);
    payload.insert(QStringLiteral("unit"), unit);
    // Sent as a number: "12,5" gives 12.5, an unreadable text 0.
    payload.insert(QStringLiteral("value"), decimalTextToDouble(val));
    return payload;
}

QVariant MessageGenerator::typedObjectValue(const QString &name, const QString &value)
{
    // Checked in this order, case-insensitively, on substrings: "SpinBox2" gives an int (0 when
    // value isn't a base-10 integer), "mySwitch" a bool true only for exactly "true", any other
    // name the text unchanged.
    if (name.indexOf(QLatin1String("spinbox"), 0, Qt::CaseInsensitive) >= 0
            || name.indexOf(QLatin1String("levelIndicator"), 0, Qt::CaseInsensitive) >= 0)
        return value.toInt(nullptr, 10);
    if (name.indexOf(QLatin1String("switch"), 0, Qt::CaseInsensitive) >= 0)
        return value == QLatin1String("true");
    return value;
}

QJsonObject MessageGenerator::objectValuePayload(const QString &obj, const QString &val)
{
    // simplified() trims and collapses whitespace; the same cleaned name both picks the value's
    // type and is sent as the object.
    const QString name = obj.simplified();
    QJsonObject payload;
    payload.insert(QStringLiteral("value"), QJsonValue::fromVariant(typedObjectValue(name, val)));
    payload.insert(QStringLiteral("object"), name);
    return payload;
}

void MessageGenerator::sendMeterCounterValue(const QString &val, const QString &unit, bool isLateral)
{
    static const QString meterCounterStatusIndName = QStringLiteral("METER_COUNTER_STATUS_IND");
    sendEnvelope(meterCounterStatusIndName, QStringLiteral("MONITORING"),
                 meterCounterPayload(val, unit, isLateral));
}

void MessageGenerator::sendInclinationValue(const QString &value, const QString &unit)
{
    const QVariantMap map{{QStringLiteral("value"), decimalTextToDouble(value)},
                          {QStringLiteral("unit"), unit}};
    sendEnvelope(QStringLiteral("INCLINATION_VALUE_STATUS_IND"), QStringLiteral("MONITORING"),
                 QJsonObject::fromVariantMap(map));
}

void MessageGenerator::sendObjectValue(const QString &obj, const QString &val)
{
    static const QString objectStatusIndName = QStringLiteral("OBJECT_STATUS_IND");
    sendEnvelope(objectStatusIndName, QStringLiteral("MONITORING"), objectValuePayload(obj, val));
}

void MessageGenerator::sendMonitoringMessage(const QString &messageName, const QVariant &payload)
{
    // A payload that is not a map becomes an empty object.
    sendEnvelope(messageName, QStringLiteral("MONITORING"),
                 QJsonObject::fromVariantMap(payload.toMap()));
}

QJsonObject MessageGenerator::startVideoStreamingPayload(int port)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("port"), port);
    return payload;
}

QJsonObject MessageGenerator::performVideoActionPayload() const
{
    QJsonObject payload;
    payload.insert(QStringLiteral("videoAction"), m_videoAction);
    return payload;
}

void MessageGenerator::sendStartVideoStreaming(const QString &port)
{
    static const QString startVideoStreamingReqName = QStringLiteral("START_VIDEO_STREAMING_REQ");
    // A port text that isn't a base-10 integer is sent as 0.
    sendEnvelope(startVideoStreamingReqName, QStringLiteral("VIDEO"),
                 startVideoStreamingPayload(port.toInt(nullptr, 10)));
}

void MessageGenerator::sendPerformVideoAction()
{
    static const QString performVideoActionReqName = QStringLiteral("PERFORM_VIDEO_ACTION_REQ");
    sendEnvelope(performVideoActionReqName, QStringLiteral("VIDEO"), performVideoActionPayload());
}

void MessageGenerator::updateErrorCode(int errorCode)
{
    // Only stored; it reaches the wire when sendControlResponse sees the changed values and
    // rebuilds its tails.
    m_response.errorCode = errorCode;
}

void MessageGenerator::updateMsgStatus(bool status)
{
    m_response.status = status;
}

void MessageGenerator::updateErrorDsc(const QString &description)
{
    m_response.error = description;
}

void MessageGenerator::updateVideoAction(int videoAction)
{
    // Read by performVideoActionPayload when the next PERFORM_VIDEO_ACTION_REQ is sent.
    m_videoAction = videoAction;
}

void MessageGenerator::sendCreateFreeText(const QString &text, int x, int y, int visibleTime,
                                          const QString &textColor, const QString &backColor)
{
    // visibleTime goes out under the key "visible".
    const QVariantMap map{{QStringLiteral("text"), text},
                          {QStringLiteral("x"), x},
                          {QStringLiteral("y"), y},
                          {QStringLiteral("visible"), visibleTime},
                          {QStringLiteral("textColor"), textColor},
                          {QStringLiteral("backColor"), backColor}};
    sendEnvelope(QStringLiteral("CREATE_FREE_TEXT"), QStringLiteral("OSD"),
                 QJsonObject::fromVariantMap(map));
}

void MessageGenerator::sendSettingInfoReq(const QString &setting)
{
    QJsonObject payload;
    payload.insert(QStringLiteral("setting"), setting);
    sendEnvelope(QStringLiteral("SETTING_INFO_REQ"), QStringLiteral("SETTING"), payload);
}

void MessageGenerator::sendSetupMessage(const QString &msg, const QVariant &payload)
{
    // Shares the SETUP type with the API version choice; a payload that is not a map gives an
    // empty object.
    sendEnvelope(msg, setupMessageType, QJsonObject::fromVariantMap(payload.toMap()));
}

void MessageGenerator::sendMessage(const QString &msg)
{
    // Sent as Latin-1 bytes, with no envelope or header added.
    m_client->send(msg.toLatin1());
}
