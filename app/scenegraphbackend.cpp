/*
 * Chooses between Qt Quick's default and software scene graph backends at start-up. Unless an
 * environment variable already decides, it makes a throwaway OpenGL context on an offscreen
 * surface and reads its renderer name. It switches to software when that name is a CPU rasterizer.
 */
#include "scenegraphbackend.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace SceneGraphBackend {

bool isSoftwareRasterizer(const QByteArray &renderer)
{
    // Mesa's rasterizers (also Qt's opengl32sw on Windows); "llvmpipe", not
    // "LLVM", which the names of real AMD and VMware drivers hold too.
    return renderer.startsWith("llvmpipe") || renderer.startsWith("softpipe")
        || renderer.startsWith("Software Rasterizer");
}

bool chosenByUser(const QProcessEnvironment &environment)
{
    // Any of these set to a non-empty value counts as a choice; one that is set but empty does
    // not.
    for (const char *name : { "QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI", "QSG_RHI_BACKEND", "QSG_RENDER_LOOP" }) {
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            return true;
    }
    return false;
}

QByteArray openGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return {};
    // A null name from glGetString becomes empty, which no prefix matches, so the default backend
    // stays.
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

bool chooseForThisMachine(const QProcessEnvironment &environment, const std::function<QByteArray()> &renderer)
{
    if (chosenByUser(environment) || !isSoftwareRasterizer(renderer()))
        return false;
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    return true;
}

} // namespace SceneGraphBackend
