/*
 * Maps each base name the loader uses to a file on a Debian system. Shared libraries are looked up
 * by file name through the standard search, element plugins by a full path in the plugin folder,
 * and any other name becomes itself plus ".so". The build may set both macros;
 * UDPVIDEO_GST_PLUGIN_DIR must be a string literal, because it is joined to "/" at compile time.
 */
#include "runtimelibraryfiles.h"

#include <QHash>

#ifndef UDPVIDEO_GST_PLUGIN_DIR
#define UDPVIDEO_GST_PLUGIN_DIR "/usr/lib/gstreamer-1.0"
#endif

// A test build swaps the core library for a file that does not exist.
#ifndef UDPVIDEO_GSTREAMER_CORE_FILE
#define UDPVIDEO_GSTREAMER_CORE_FILE "libgstreamer-1.0.so.0"
#endif

namespace {

enum class Location {
    StandardSearch, // a shared library on the linker's path
    PluginFolder,   // an element plugin, kept in GStreamer's plugin folder
};

struct Entry
{
    const char *fileName;
    Location location;
};

// Debian's files for the GStreamer run time. The C library stands for the Windows
// system libraries and for libintl, whose gettext glibc carries.
const QHash<QString, Entry> &debianFiles()
{
    // Built once, on the first call; several base names share libc.so.6, so each of them is loaded
    // from the same file.
    static const QHash<QString, Entry> files = {
        {QStringLiteral("libintl-8"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("ADVAPI32"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("IPHLPAPI"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("dnsapi"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("kernel32"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("msvcrt"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("ole32"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("SHELL32"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("SHLWAPI"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("USER32"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("WS2_32"), {"libc.so.6", Location::StandardSearch}},
        {QStringLiteral("zlib1"), {"libz.so.1", Location::StandardSearch}},
        {QStringLiteral("libglib-2.0-0"), {"libglib-2.0.so.0", Location::StandardSearch}},
        {QStringLiteral("libgmodule-2.0-0"), {"libgmodule-2.0.so.0", Location::StandardSearch}},
        {QStringLiteral("libgobject-2.0-0"), {"libgobject-2.0.so.0", Location::StandardSearch}},
        {QStringLiteral("libgstvideotestsrc"), {"libgstvideotestsrc.so", Location::PluginFolder}},
        {QStringLiteral("libgstcoreelements"), {"libgstcoreelements.so", Location::PluginFolder}},
        {QStringLiteral("libgstbase-1.0-0"), {"libgstbase-1.0.so.0", Location::StandardSearch}},
        {QStringLiteral("liborc-0.4-0"), {"liborc-0.4.so.0", Location::StandardSearch}},
        {QStringLiteral("libgstvideo-1.0-0"), {"libgstvideo-1.0.so.0", Location::StandardSearch}},
        {QStringLiteral("libgstx264"), {"libgstx264.so", Location::PluginFolder}},
        {QStringLiteral("libgstvideoparsersbad"), {"libgstvideoparsersbad.so", Location::PluginFolder}},
        {QStringLiteral("libgstrtp"), {"libgstrtp.so", Location::PluginFolder}},
        {QStringLiteral("libgstudp"), {"libgstudp.so", Location::PluginFolder}},
        {QStringLiteral("libgstreamer-1.0-0"), {UDPVIDEO_GSTREAMER_CORE_FILE, Location::StandardSearch}},
    };
    return files;
}

} // namespace

RuntimeLibraryFile runtimeLibraryFile(const QString &baseName)
{
    // Example: "libgstx264" gives fileName "libgstx264.so" and, with the default plugin folder,
    // standardPath "/usr/lib/gstreamer-1.0/libgstx264.so".
    const auto found = debianFiles().constFind(baseName);
    if (found == debianFiles().constEnd()) {
        // A name not in the table, such as "foo", gives "foo.so" for both fields.
        const QString fileName = baseName + QStringLiteral(".so");
        return {fileName, fileName};
    }
    const QString fileName = QString::fromLatin1(found->fileName);
    if (found->location == Location::PluginFolder)
        return {fileName, QStringLiteral(UDPVIDEO_GST_PLUGIN_DIR "/") + fileName};
    // A standard-search entry uses the bare file name in both fields, for example
    // "libglib-2.0.so.0" for libglib-2.0-0.
    return {fileName, fileName};
}
