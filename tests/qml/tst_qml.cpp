#include "startup.h"
#include "testhost.h"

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

// Gives the tests the same QML environment as the program, through the
// program's own start-up steps.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        Startup::registerQmlTypes();

        qmlRegisterType<QtMessageLog>("ClientSimTest", 1, 0, "QtMessageLog");
        qmlRegisterType<TestHost>("ClientSimTest", 1, 0, "TestHost");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        Startup::addImportPaths(*engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(clientsim_qml, Setup)

#include "tst_qml.moc"
