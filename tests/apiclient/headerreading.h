/*
 * Reads messageType, messageName and messageId from a message's header with QJsonDocument, so that
 * tests can compare them with the MessageHeader the quick scanner produces.
 */
#pragma once

#include "messageheaderscanner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cmath>
#include <limits>

// The header members as the full JSON parser reads them, to hold the quick
// scanner against.
struct ParsedHeader
{
    QString type;
    QString name;
    qint64 id = 0;

    static ParsedHeader parse(const QString &message)
    {
        // Malformed JSON or a missing header gives an empty object, so type and name come out as
        // empty strings.
        const QJsonObject header = QJsonDocument::fromJson(message.toUtf8())
                                           .object().value(QLatin1String("header")).toObject();
        ParsedHeader parsed;
        parsed.type = header.value(QLatin1String("messageType")).toString();
        parsed.name = header.value(QLatin1String("messageName")).toString();
        const QJsonValue id = header.value(QLatin1String("messageId"));
        const double d = id.toDouble();
        // The id is kept only when it is a whole number within qint32 range, for example 102. A
        // fraction such as 2.5, a string or a missing member leaves it at 0.
        if (id.isDouble() && std::floor(d) == d && d >= std::numeric_limits<qint32>::min()
                && d <= std::numeric_limits<qint32>::max())
            parsed.id = qint64(d);
        return parsed;
    }

    bool matches(const MessageHeader &header) const
    {
        return header.type == type && header.name == name && header.id == id;
    }
};
