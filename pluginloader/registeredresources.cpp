/*
 * Keeps each registered resource file's bytes in a list held by one RegisteredResources child of
 * the application object. The first registerForRun creates that child, and destroying the
 * application unregisters every file it holds.
 */
#include "registeredresources.h"

#include <QCoreApplication>
#include <QResource>
#include <QString>

namespace {

const uchar *dataOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uchar *>(bytes.constData());
}

} // namespace

RegisteredResources::RegisteredResources(QObject *application)
    : QObject(application)
{
}

RegisteredResources::~RegisteredResources()
{
    // Each pointer is the one that registerForRun gave Qt, because the stored copy shares the
    // registered bytes.
    for (const QByteArray &bytes : qAsConst(m_files))
        QResource::unregisterResource(dataOf(bytes), QString());
}

bool RegisteredResources::registerForRun(const QByteArray &bytes)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return false;
    // Only direct children are searched, so every call finds the same holder.
    auto *held = application->findChild<RegisteredResources *>(QString(), Qt::FindDirectChildrenOnly);
    if (!held)
        held = new RegisteredResources(application);
    // The copy shares the bytes that Qt is given, so they stay where they are.
    if (!QResource::registerResource(dataOf(bytes), QString()))
        return false;
    held->m_files.append(bytes);
    return true;
}
