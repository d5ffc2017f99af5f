#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QResource>

// The loader leaves plugins' resource files registered for the rest of the run;
// a test takes them back at its end so that the leak checker sees a clean exit.
inline void unregisterPluginResources()
{
    const QString pluginsFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
    QDirIterator entries(pluginsFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (entries.hasNext()) {
        const QString resourceFile = entries.next() + QStringLiteral("/resources.rcc");
        while (QResource::unregisterResource(resourceFile)) {
        }
    }
}
