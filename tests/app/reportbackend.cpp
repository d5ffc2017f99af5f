// Linked into a test build of the program (never into the shipped one): at the
// window's first frame, writes the graphics API it draws with ("software",
// "opengl" or a number) on the standard output and closes the window.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

void reportBackendWhenShown()
{
    QTimer::singleShot(0, qApp, [] {
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (auto *quickWindow = qobject_cast<QQuickWindow *>(window)) {
                QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [quickWindow] {
                    // A second frame may come before the window is closed.
                    static bool reported = false;
                    if (std::exchange(reported, true))
                        return;
                    const QSGRendererInterface::GraphicsApi api = quickWindow->rendererInterface()->graphicsApi();
                    const char *name = api == QSGRendererInterface::Software ? "software"
                        : api == QSGRendererInterface::OpenGL                ? "opengl"
                                                                             : nullptr;
                    if (name)
                        std::printf("%s\n", name);
                    else
                        std::printf("%d\n", int(api));
                    std::fflush(stdout);
                    quickWindow->close();
                }, Qt::QueuedConnection);
                quickWindow->update();
            }
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(reportBackendWhenShown)
