// Linked into the start-up benchmark's builds of the program: writes "ready" on
// the standard output when the window's first frame is on screen, then ends.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {

void reportFirstFrame()
{
    QTimer::singleShot(0, qApp, [] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (auto *quickWindow = qobject_cast<QQuickWindow *>(window)) {
                QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [] {
                    std::fputs("ready\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
                quickWindow->update();
                return;
            }
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(reportFirstFrame)
