#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// The local time of day ("hh:mm:ss") that opens each log line.
// Converting to local time makes the C library check the zone file three
// times (about 8 µs on a virtual machine, for every line the host sends), so
// the text is kept for the rest of its second, unless the zone changes.
// Lives in the GUI thread; nothing is locked.
class LogClock : public QObject
{
    Q_OBJECT

public:
    explicit LogClock(QObject *parent = nullptr);

    QString timeOfDay();
    QString timeOfDay(qint64 msecsSinceEpoch);

private:
    void forget();

    // The system's zone is the file /etc/localtime; setting a zone replaces it
    // or its link, which the folder's watch sees.
    QFileSystemWatcher m_zoneWatcher;
    QByteArray m_zoneVariable;
    qint64 m_second;
    QString m_text;
};
