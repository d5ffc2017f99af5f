#include "scenegraphbackend.h"
#include "startup.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QUrl>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication app(argc, argv);
    // Before the first window: once one exists, its backend is fixed.
    SceneGraphBackend::chooseForThisMachine(QProcessEnvironment::systemEnvironment());

    Startup::registerQmlTypes();

    QQmlApplicationEngine engine;
    Startup::addImportPaths(engine);

    const QUrl url(QStringLiteral("qrc:/main.qml"));
    // Queued, so that the check runs once the event loop does and its exit request ends that loop.
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [url](QObject *object, const QUrl &objectUrl) {
            Startup::onRootObjectCreated(object, objectUrl, url);
        },
        Qt::QueuedConnection);
    engine.load(url);

    return app.exec();
}
