#pragma once

#include "dllfunction.h"
#include "dynamiclibrary.h"

#include <QHash>
#include <QString>

// Base name (matched exactly) to the handle of the library loaded under it.
using LoadedLibraries = QHash<QString, platform::LibraryHandle>;

// The process-wide loader of run-time libraries. Every operation returns the loader so
// that calls chain; nothing here is fatal. Meant for the GUI thread; nothing is locked.
class DllLoader
{
public:
    static DllLoader &instance();

    // Makes `folder` a search folder of later loads; a folder that does not exist is ignored.
    DllLoader &addDirectory(const QString &folder);

    // Loads the library that the base name `name` stands for, first from the added
    // folders, then through the standard search, and keeps its handle under `name`.
    // A library found by neither costs one "Failed to load " line on standard error.
    DllLoader &load(const QString &name);

    // Looks the record's symbol up in the library it names, if that library is loaded;
    // a missing export leaves the record unresolved.
    DllLoader &resolve(DllFunction &record);

    DllLoader(const DllLoader &) = delete;
    DllLoader &operator=(const DllLoader &) = delete;

private:
    DllLoader() = default;
};

// The table of loaded libraries; null until the first successful load or the first
// resolve. Its handles are released once each when the process exits.
const LoadedLibraries *loadedLibraries();
