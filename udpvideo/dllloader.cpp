/*
 * Keeps one table from base name to library handle, created by the first load or resolve that
 * needs it and released at exit. load fills the table, trying the added folders before the
 * standard search, and resolve reads it to set a DllFunction's address.
 */
#include "dllloader.h"

#include "runtimelibraryfiles.h"

#include <QByteArray>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

// Null until libraryTable first runs; releaseLoadedLibraries frees the handles through it, then
// the table itself.
std::unique_ptr<LoadedLibraries> table;

void releaseLoadedLibraries()
{
    // Frees each handle the table holds once, whatever name it is stored under.
    for (platform::LibraryHandle handle : qAsConst(*table))
        platform::freeLibrary(handle);
    table.reset();
}

LoadedLibraries &libraryTable()
{
    if (!table) {
        table = std::make_unique<LoadedLibraries>();
        // Registered after `table` itself, so it runs first at exit and finds the handles.
        std::atexit(releaseLoadedLibraries);
    }
    return *table;
}

} // namespace

DllLoader &DllLoader::instance()
{
    static DllLoader loader;
    return loader;
}

DllLoader &DllLoader::addDirectory(const QString &folder)
{
    // The folder stays for the life of the process, so its cookie is not kept.
    platform::addDllDirectory(folder.toStdU16String());
    return *this;
}

DllLoader &DllLoader::load(const QString &name)
{
    const RuntimeLibraryFile file = runtimeLibraryFile(name);
    const QByteArray fileName = file.fileName.toUtf8();
    platform::LibraryHandle handle =
        platform::loadLibraryEx(fileName.constData(), platform::LoadLibrarySearchUserDirs);
    // The standard search is tried only when the added folders have no such file; for a plugin,
    // standardPath is a full path in the plugin folder.
    if (!handle)
        handle = platform::loadLibrary(file.standardPath.toUtf8().constData());
    if (!handle) {
        std::cerr << "Failed to load " << fileName.constData()
                  << ", application may not work as expected" << std::endl;
        return *this;
    }
    // Only a library that loaded reaches the table.
    libraryTable().insert(name, handle);
    return *this;
}

DllLoader &DllLoader::resolve(DllFunction &record)
{
    const LoadedLibraries &libraries = libraryTable();
    // Matched by exact base name; a record whose library never loaded keeps whatever address it
    // already held.
    const auto found = libraries.constFind(QString::fromUtf8(record.library));
    if (found != libraries.constEnd())
        record.function = platform::getProcAddress(found.value(), record.name);
    return *this;
}

const LoadedLibraries *loadedLibraries()
{
    // Null when nothing has been loaded or resolved yet.
    return table.get();
}
