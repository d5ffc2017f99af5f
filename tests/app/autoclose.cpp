// Linked into a test build of the program (never into the shipped one): closes the
// main window once its first frame is on screen, as a tester closing it would, and
// writes the graphics API that frame was drawn with ("software", "opengl" or the
// API's number) on the standard output.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

void reportGraphicsApi(QQuickWindow *window)
{
    const QSGRendererInterface::GraphicsApi api = window->rendererInterface()->graphicsApi();
    if (api == QSGRendererInterface::Software)
        std::puts("software");
    else if (api == QSGRendererInterface::OpenGL)
        std::puts("opengl");
    else
        std::printf("%d\n", int(api));
    std::fflush(stdout);
}

void closeMainWindowWhenShown()
{
    // Runs once the event loop does, after the root document has been loaded.
    QTimer::singleShot(0, qApp, [] {
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (auto *quickWindow = qobject_cast<QQuickWindow *>(window)) {
                QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [quickWindow] {
                    // A second frame may come before the window is closed.
                    static bool reported = false;
                    if (!std::exchange(reported, true))
                        reportGraphicsApi(quickWindow);
                    quickWindow->close();
                }, Qt::QueuedConnection);
                quickWindow->update();
            }
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(closeMainWindowWhenShown)
