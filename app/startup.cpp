/*
 * Holds the start-up steps main runs once the application exists: registering the QML types,
 * adding the engine's import paths, and a handler that ends the event loop when the root document
 * fails to load.
 */
#include "startup.h"

#include "dynamicguicontroller.h"
#include "messagegenerator.h"
#include "messagelogmodel.h"
#include "pluginloader.h"
#include "udpvideocontroller.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QUrl>

namespace Startup {

void registerQmlTypes()
{
    qmlRegisterType<MessageGenerator>("io.qt.MessageGenerator", 1, 0, "MessageGenerator");
    qmlRegisterType<DynamicGuiController>("io.qt.DynamicGuiController", 1, 0, "DynamicGuiController");
    qmlRegisterType<UdpVideoController>("io.qt.UdpVideoController", 1, 0, "UdpVideoController");
    qmlRegisterType<PluginLoader>("io.qt.PluginLoader", 1, 0, "PluginLoader");
    qmlRegisterType<MessageLogModel>("io.qt.MessageLogModel", 1, 0, "MessageLogModel");
}

void addImportPaths(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral(":/qml/"));
    engine.addImportPath(QStringLiteral(":/qml/design/"));
    engine.addImportPath(QStringLiteral(":/qml/CommonItems/"));
    engine.addImportPath(QStringLiteral("qrc:/"));
}

void onRootObjectCreated(QObject *object, const QUrl &objectUrl, const QUrl &rootUrl)
{
    // Only the root's failure exits; a null object for any other URL, such as a component loaded
    // later, is left alone.
    if (!object && objectUrl == rootUrl)
        QCoreApplication::exit(-1);
}

} // namespace Startup
