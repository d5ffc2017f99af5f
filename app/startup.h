#pragma once

class QObject;
class QQmlEngine;
class QUrl;

// The start-up steps that the program and its tests share, so that a test
// runs exactly what the program runs.
namespace Startup {

// The four controller types and the message log's model, each in a module of
// its own ("io.qt.<Class>" 1.0).
void registerQmlTypes();

// ":/qml/..." match only resources registered later (plugin resource files);
// the built-in modules are found through "qrc:/".
void addImportPaths(QQmlEngine &engine);

// Ends the program with -1 when the root document could not be created.
void onRootObjectCreated(QObject *object, const QUrl &objectUrl, const QUrl &rootUrl);

} // namespace Startup
