/*
 * Polls the event loop until enough bytes arrive or the deadline passes, then reports whether they
 * did.
 */
#include "testhost.h"

#include <QTest>

bool TestHost::waitForBytes(int size, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_received.size() < size && !deadline.hasExpired())
        QTest::qWait(10);
    return m_received.size() >= size;
}
