#pragma once

#include "messagegenerator.h"
#include "testhost.h"

#include <QTest>

// A generator connected to a loopback host, with the opening announcement
// already taken off the host's record.
struct ConnectedGenerator
{
    static const QByteArray announcement;

    TestHost host;
    MessageGenerator generator;

    bool connect()
    {
        generator.connectToHost(QStringLiteral("127.0.0.1"), host.portText());
        if (!QTest::qWaitFor([this] { return generator.connected() && host.socket(); }))
            return false;
        if (!host.waitForBytes(announcement.size()) || host.received() != announcement)
            return false;
        host.clearReceived();
        return true;
    }
};

inline const QByteArray ConnectedGenerator::announcement = QByteArrayLiteral(
        R"({"header":{"messageId":102,"messageName":"CHOOSE_API_VERSION","messageType":"SETUP"},"payload":{"value":2}})");
