// Linked into a documentation build of the program (never into the shipped one):
// once the window is on screen, saves a picture of each built-in tab into the
// folder named by CLIENTSIM_SCREENSHOT_DIR and ends the program.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <iterator>
#include <memory>

namespace {

const char *const tabFiles[] = { "tab-marvolen-api.png", "tab-dynamic-gui.png", "tab-udp-video.png" };

QQuickItem *findByObjectName(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findByObjectName(child, name))
            return found;
    }
    return nullptr;
}

// Shows tab `index`, waits for the frame that draws it, saves it, goes on with the next.
void shoot(QQuickWindow *window, QQuickItem *bar, int index)
{
    if (index == int(std::size(tabFiles))) {
        QCoreApplication::exit(0);
        return;
    }
    bar->setProperty("currentIndex", index);
    // One picture per tab: the connection takes itself down on its first frame.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        QObject::disconnect(*connection);
        const QString file = QDir(qEnvironmentVariable("CLIENTSIM_SCREENSHOT_DIR")).filePath(QLatin1String(tabFiles[index]));
        if (!window->grabWindow().save(file))
            qFatal("cannot write %s", qPrintable(file));
        QTimer::singleShot(0, window, [=] { shoot(window, bar, index + 1); });
    }, Qt::QueuedConnection);
    window->update();
}

void screenshotsWhenShown()
{
    QTimer::singleShot(0, qApp, [] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *quickWindow = qobject_cast<QQuickWindow *>(window);
            if (!quickWindow)
                continue;
            QQuickItem *bar = findByObjectName(quickWindow->contentItem(), QStringLiteral("tabBar"));
            if (!bar)
                qFatal("the window has no tab bar");
            shoot(quickWindow, bar, 0);
            return;
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(screenshotsWhenShown)
