#pragma once

#include <QStringView>
#include <QtGlobal>

// The three header members of an incoming message that decide its answer.
struct MessageHeader
{
    QStringView type;
    QStringView name;
    qint64 id = 0;
};

// A quick reader of the header members for the plain JSON that hosts send.
// It accepts only a strict subset of JSON (no escapes, no control characters,
// no exponents, at most 15 digits a number, repeated header members refused,
// shallow nesting) and gives up on anything else, leaving the message to the
// full JSON parser; on what it accepts it reads exactly what that parser reads.
class MessageHeaderScanner
{
public:
    // True when the text was read; the views point into text.
    static bool scan(QStringView text, MessageHeader &header);
};
