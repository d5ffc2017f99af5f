#pragma once

#include "dllfunction.h"

#include <array>

// The GStreamer run time, loaded at run time rather than linked, and the four entry
// points the test stream calls. Call an entry point only when its record is resolved.

// Base names in load order; libglib-2.0-0 stands twice, the second load only adds a reference.
extern const std::array<const char *, 26> gstreamerRuntimeDlls;

extern DllFunction gstInitFn;
extern DllFunction gstParseLaunchFn;
extern DllFunction gstElementSetStateFn;
extern DllFunction gstObjectUnrefFn;

// Signatures of the four entry points, with GStreamer's types reduced to what is passed.
namespace gst {
using InitFunction = void (*)(int *argc, char ***argv);
using ParseLaunchFunction = void *(*)(const char *description, void **error);
using ElementSetStateFunction = int (*)(void *element, int state);
using ObjectUnrefFunction = void (*)(void *object);

constexpr int StateNull = 1;
constexpr int StatePlaying = 4;
} // namespace gst

// Adds the folders "bin/" and "lib/gstreamer-1.0/" below the executable's folder to the
// search folders, loads gstreamerRuntimeDlls in order and resolves the four records.
// Every call repeats all of it.
void loadGstreamer();
