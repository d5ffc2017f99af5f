#include "logcapture.h"
#include "startup.h"
#include "testhost.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QStringList>
#include <QtQuickTest>

#include <memory>

// Lets a test read what is written to the Qt message log, which QML's
// TestCase can only check for warnings it expects. clear() starts recording
// the debug lines, and every other message goes on to Qt Test; recordAll()
// records every message, so that a test can expect none at all.
class QtMessageLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList debugMessages READ debugMessages)
    Q_PROPERTY(QStringList allMessages   READ allMessages)

public:
    QStringList debugMessages() const { return m_capture ? m_capture->messages(QtDebugMsg) : QStringList(); }
    // Each as "<category>: <message>".
    QStringList allMessages() const { return m_capture ? m_capture->categorizedLines() : QStringList(); }
    Q_INVOKABLE void clear()
    {
        record([](QtMsgType type, const QString &) { return type == QtDebugMsg; });
    }
    Q_INVOKABLE void recordAll() { record(LogCapture::Filter()); }
    Q_INVOKABLE void stop() { m_capture.reset(); }

private:
    void record(LogCapture::Filter keep)
    {
        // One capture at a time: the old one gives the handler back first.
        m_capture.reset();
        m_capture = std::make_unique<LogCapture>(std::move(keep));
    }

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

// Deletes an object at once, as the engine deletes a page at exit. QML's
// destroy() would first mark the whole tree as going, which quiets the very
// bindings that a teardown runs.
class Teardown : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void deleteNow(QObject *object) { delete object; }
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
        qmlRegisterType<Teardown>("ClientSimTest", 1, 0, "Teardown");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        Startup::addImportPaths(*engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(clientsim_qml, Setup)

#include "tst_qml.moc"
