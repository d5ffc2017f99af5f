#pragma once

#include <QByteArray>

#include <functional>

class QProcessEnvironment;

// Qt Quick's OpenGL backend redraws the whole window for every frame. Where
// OpenGL is itself drawn by the CPU (a machine without a graphics card), that
// takes more than a core while lines arrive; the software backend redraws
// only what changed. Runs in the GUI thread once the application object
// exists and before the first window is made.
namespace SceneGraphBackend {

// Whether the OpenGL renderer named is a rasterizer that runs on the CPU.
bool isSoftwareRasterizer(const QByteArray &renderer);

// Whether the environment names a backend, graphics API or render loop for
// Qt Quick: the user's choice stands.
bool chosenByUser(const QProcessEnvironment &environment);

// The renderer of an OpenGL context of the default format; empty when no
// context can be made.
QByteArray openGLRenderer();

// Picks the software backend when the user chose none and the renderer is a
// software rasterizer; returns whether it did. The renderer is asked for only
// when the user chose nothing.
bool chooseForThisMachine(const QProcessEnvironment &environment,
                          const std::function<QByteArray()> &renderer = openGLRenderer);

} // namespace SceneGraphBackend
