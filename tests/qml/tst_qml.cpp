#include "logcapture.h"
#include "startup.h"
#include "testhost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QStringList>
#include <QtQuickTest>

#include <memory>

// Lets a test read the debug lines written to the Qt message log, which
// QML's TestCase can only check for warnings. clear() starts the recording;
// every other message goes on to Qt Test.
class QtMessageLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList debugMessages READ messages)

public:
    QStringList messages() const { return m_capture ? m_capture->messages(QtDebugMsg) : QStringList(); }
    Q_INVOKABLE void clear()
    {
        m_capture.reset();
        m_capture = std::make_unique<LogCapture>(
                [](QtMsgType type, const QString &) { return type == QtDebugMsg; });
    }

private:
    std::unique_ptr<LogCapture> m_capture;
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

        qmlRegisterType<QtMessageLog>("ClientSimTest", 1, 0, "QtMessageLog");
        qmlRegisterType<TestHost>("ClientSimTest", 1, 0, "TestHost");
        qmlRegisterType<ClipboardReader>("ClientSimTest", 1, 0, "Clipboard");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        Startup::addImportPaths(*engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(clientsim_qml, Setup)

#include "tst_qml.moc"
