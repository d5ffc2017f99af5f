#pragma once

class QObject;
class QQmlEngine;
class QUrl;

// The start-up steps that the program and its tests share, so that a test
// runs exactly what the program runs.
namespace Startup {

// The four controller types, each in a module of its own ("io.qt.<Class>" 1.0).
void registerQmlTypes();

// The message log's model, in a module of its own ("io.qt.MessageLogModel" 1.0).
void registerMessageLogType();

// ":/qml/..." match only resources registered later (plugin resource files);
// the built-in modules are found through "qrc:/".
void addImportPaths(QQmlEngine &engine);

// Ends the program with -1 when the root document could not be created.
void onRootObjectCreated(QObject *object, const QUrl &objectUrl, const QUrl &rootUrl);

} // namespace Startup
