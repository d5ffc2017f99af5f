#include "qmltesthost.h"
#include "startup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QStringList>
#include <QtQuickTest>

namespace {

QtMessageHandler previousHandler = nullptr;
QStringList debugMessages;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        debugMessages.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Qt Test installs its own handler when the first test starts; ours goes in
// front of whatever handler is current and passes every message on.
void installRecorder()
{
    QtMessageHandler current = qInstallMessageHandler(recordMessage);
    if (current != recordMessage)
        previousHandler = current;
}

}

// Lets a test read the debug lines written to the Qt message log, which
// QML's TestCase can only check for warnings. clear() starts the recording.
class QtMessageLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList debugMessages READ messages)

public:
    QStringList messages() const { return debugMessages; }
    Q_INVOKABLE void clear()
    {
        installRecorder();
        debugMessages.clear();
    }
};

// The application clipboard's text, which QML cannot read on its own.
class ClipboardReader : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE QString text() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void clear() { QGuiApplication::clipboard()->clear(); }
};

// Gives the tests the same QML environment as the program, through the
// program's own start-up steps.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        Startup::registerQmlTypes();
        Startup::registerMessageLogType();

        qmlRegisterType<QtMessageLog>("ClientSimTest", 1, 0, "QtMessageLog");
        qmlRegisterType<QmlTestHost>("ClientSimTest", 1, 0, "TestHost");
        qmlRegisterType<ClipboardReader>("ClientSimTest", 1, 0, "Clipboard");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        Startup::addImportPaths(*engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(clientsim_qml, Setup)

#include "tst_qml.moc"
