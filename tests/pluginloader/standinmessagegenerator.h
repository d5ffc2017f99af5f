#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

// What the loader needs of the message generator, and no more.
class StandInMessageGenerator : public QObject
{
    Q_OBJECT

public:
    explicit StandInMessageGenerator(const QVariant &apiVersion = 2)
    {
        if (apiVersion.isValid())
            setProperty("ApiVersion", apiVersion);
    }

    Q_INVOKABLE void sendMessage(const QString &msg) { sent.append(msg); }

    QStringList sent;

signals:
    void rawMsgReceived(const QString &message);
};
