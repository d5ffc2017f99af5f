/*
 * Names the GStreamer libraries by their Windows base names and holds the four entry-point records
 * the stream uses, which loadGstreamer fills. Loading goes through DllLoader, so
 * runtimeLibraryFile maps each name to a file, and a library that fails to load leaves the records
 * naming it unresolved.
 */
#include "gstreamerruntime.h"

#include "dllloader.h"

#include <QCoreApplication>
#include <QString>

const std::array<const char *, 26> gstreamerRuntimeDlls = {
    "libintl-8",
    "ADVAPI32",
    "IPHLPAPI",
    "dnsapi",
    "kernel32",
    "msvcrt",
    "ole32",
    "SHELL32",
    "SHLWAPI",
    "USER32",
    "WS2_32",
    "zlib1",
    "libglib-2.0-0",
    "libgmodule-2.0-0",
    "libgobject-2.0-0",
    "libgstvideotestsrc",
    "libgstcoreelements",
    "libglib-2.0-0",
    "libgstbase-1.0-0",
    "liborc-0.4-0",
    "libgstvideo-1.0-0",
    "libgstx264",
    "libgstvideoparsersbad",
    "libgstrtp",
    "libgstudp",
    "libgstreamer-1.0-0",
};

// Non-const so that resolve can store the address; all four name the core library, which is the
// last entry in the load list.
DllFunction gstInitFn("gst_init", "libgstreamer-1.0-0");
DllFunction gstParseLaunchFn("gst_parse_launch", "libgstreamer-1.0-0");
DllFunction gstElementSetStateFn("gst_element_set_state", "libgstreamer-1.0-0");
DllFunction gstObjectUnrefFn("gst_object_unref", "libgstreamer-1.0-0");

void loadGstreamer()
{
    const QString applicationDir = QCoreApplication::applicationDirPath();
    // Both folders are added before any load, so the first load already searches them.
    DllLoader &loader = DllLoader::instance()
                            .addDirectory(applicationDir + QStringLiteral("/bin/"))
                            .addDirectory(applicationDir + QStringLiteral("/lib/gstreamer-1.0/"));
    for (const char *name : gstreamerRuntimeDlls)
        loader.load(QString::fromLatin1(name));
    // Resolved only after every load, since the core library is loaded last.
    loader.resolve(gstInitFn)
        .resolve(gstParseLaunchFn)
        .resolve(gstElementSetStateFn)
        .resolve(gstObjectUnrefFn);
}
