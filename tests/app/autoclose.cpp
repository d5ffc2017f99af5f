// Linked into a test build of the program (never into the shipped one): closes the
// main window once its first frame is on screen, as a tester closing it would.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

namespace {

void closeMainWindowWhenShown()
{
    // Runs once the event loop does, after the root document has been loaded.
    QTimer::singleShot(0, qApp, [] {
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (auto *quickWindow = qobject_cast<QQuickWindow *>(window)) {
                QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow,
                                 [quickWindow] { quickWindow->close(); }, Qt::QueuedConnection);
                quickWindow->update();
            }
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(closeMainWindowWhenShown)
