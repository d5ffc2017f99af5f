/*
 * Checks LogClock's hh:mm:ss text for millisecond instants counted from the epoch, under a time
 * zone set through TZ. init saves TZ and switches to UTC, and cleanup restores or unsets it. tzset
 * follows each change so the C library reads the variable again. The cases cover instants before
 * the epoch, second boundaries, going back in time, reuse of one second's text, and a zone change
 * within a second.
 */
#include "logclock.h"

#include <QtTest>

#include <ctime>

class tst_LogClock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void timeOfDay_data();
    void timeOfDay();
    void keepsASecondsText();
    void followsAZoneChangeWithinTheSecond();

private:
    void setZone(const QByteArray &zone);

    QByteArray m_savedZone;
    // A separate flag is kept because an unset TZ and an empty one are different states for the C
    // library.
    bool m_hadZone = false;
};

void tst_LogClock::setZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

void tst_LogClock::init()
{
    m_hadZone = qEnvironmentVariableIsSet("TZ");
    m_savedZone = qgetenv("TZ");
    setZone("UTC0");
}

void tst_LogClock::cleanup()
{
    if (m_hadZone)
        setZone(m_savedZone);
    else
        qunsetenv("TZ");
    tzset();
}

void tst_LogClock::timeOfDay_data()
{
    QTest::addColumn<QList<qint64>>("instants");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("the epoch") << QList<qint64>{0, 999} << QStringList{"00:00:00", "00:00:00"};
    // -1 ms belongs to the second before the epoch, so seconds round down rather than toward zero.
    // -1000 still falls in that second (23:59:59), while -1001 falls in the one before (23:59:58).
    QTest::newRow("the last millisecond before the epoch") << QList<qint64>{-1} << QStringList{"23:59:59"};
    QTest::newRow("across the epoch") << QList<qint64>{-1001, -1000, -1, 0, 1000}
                                      << QStringList{"23:59:58", "23:59:59", "23:59:59", "00:00:00", "00:00:01"};
    QTest::newRow("within a second, then the next")
            << QList<qint64>{1765800000000, 1765800000999, 1765800001000}
            << QStringList{"12:00:00", "12:00:00", "12:00:01"};
    // Going back to an earlier second must produce that second's text again.
    QTest::newRow("back in time") << QList<qint64>{1765800001000, 1765800000500}
                                  << QStringList{"12:00:01", "12:00:00"};
}

void tst_LogClock::timeOfDay()
{
    QFETCH(QList<qint64>, instants);
    QFETCH(QStringList, texts);

    LogClock clock;
    QStringList seen;
    for (qint64 instant : instants)
        seen << clock.timeOfDay(instant);
    QCOMPARE(seen, texts);
}

// The text is made once per second: the rest of the second shares it, and
// only the sharing shows that the zone's conversion was not run again.
void tst_LogClock::keepsASecondsText()
{
    LogClock clock;
    const qint64 noon = 1765800000000;
    const QString first = clock.timeOfDay(noon);
    const QString sameSecond = clock.timeOfDay(noon + 999);
    // Equal data pointers show that the same string storage was handed back, not just equal text.
    QCOMPARE(sameSecond.constData(), first.constData());
}

void tst_LogClock::followsAZoneChangeWithinTheSecond()
{
    LogClock clock;
    const qint64 noon = 1765800000000;
    QCOMPARE(clock.timeOfDay(noon), QStringLiteral("12:00:00"));
    // POSIX counts the offset west of Greenwich: this zone is 5:30 ahead.
    setZone("IST-5:30");
    // The instant lies in the same second as before, yet the text follows the new zone, so a
    // second's text is reused only while the zone is unchanged.
    QCOMPARE(clock.timeOfDay(noon + 1), QStringLiteral("17:30:00"));
}

QTEST_GUILESS_MAIN(tst_LogClock)
#include "tst_logclock.moc"
