#pragma once

#include <QString>

// The file that stands on this system for a library the loader knows by its Windows
// base name (the name without ".dll").
struct RuntimeLibraryFile
{
    QString fileName;     // looked for in the added search folders
    QString standardPath; // handed to the standard search when those folders lack it
};

// Names outside the GStreamer run time map to the base name with the platform's suffix.
RuntimeLibraryFile runtimeLibraryFile(const QString &baseName);
