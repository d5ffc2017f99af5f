#pragma once

#include <QByteArray>
#include <QObject>
#include <QVector>

// Resource files registered from bytes in memory, for the rest of the run. Qt reads
// such bytes where they lie, so they must outlive their registration: the application
// object owns them, and takes the files back when it goes.
class RegisteredResources : public QObject
{
    Q_OBJECT

public:
    ~RegisteredResources() override;

    // Registers the bytes at the resource root and keeps them until the application
    // ends. False if Qt refuses them, or if there is no application to keep them for.
    static bool registerForRun(const QByteArray &bytes);

private:
    explicit RegisteredResources(QObject *application);

    QVector<QByteArray> m_files;
};
