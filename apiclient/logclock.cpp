#include "logclock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <limits>

namespace {

const QString zoneFile = QStringLiteral("/etc/localtime");

// The second that holds the instant, also before 1970, where dividing
// truncates toward the next second up.
qint64 secondOf(qint64 msecsSinceEpoch)
{
    qint64 second = msecsSinceEpoch / 1000;
    if (msecsSinceEpoch % 1000 < 0)
        --second;
    return second;
}

} // namespace

LogClock::LogClock(QObject *parent)
    : QObject(parent)
    , m_second(std::numeric_limits<qint64>::min())
{
    const QFileInfo zone(zoneFile);
    QStringList watched{zone.absolutePath()};
    if (zone.exists())
        watched << zoneFile;
    m_zoneWatcher.addPaths(watched);
    connect(&m_zoneWatcher, &QFileSystemWatcher::directoryChanged, this, &LogClock::forget);
    connect(&m_zoneWatcher, &QFileSystemWatcher::fileChanged, this, [this] {
        forget();
        // A file that was replaced drops out of the watch.
        if (QFileInfo::exists(zoneFile) && !m_zoneWatcher.files().contains(zoneFile))
            m_zoneWatcher.addPath(zoneFile);
    });
}

QString LogClock::timeOfDay()
{
    return timeOfDay(QDateTime::currentMSecsSinceEpoch());
}

QString LogClock::timeOfDay(qint64 msecsSinceEpoch)
{
    // A zone set for this process alone is a change of the environment.
    const QByteArray zoneVariable = qgetenv("TZ");
    const qint64 second = secondOf(msecsSinceEpoch);
    if (second != m_second || zoneVariable != m_zoneVariable) {
        m_second = second;
        m_zoneVariable = zoneVariable;
        m_text = QDateTime::fromMSecsSinceEpoch(second * 1000).time().toString(QStringLiteral("hh:mm:ss"));
    }
    return m_text;
}

void LogClock::forget()
{
    m_second = std::numeric_limits<qint64>::min();
}
