#include <QQmlEngine>
#include <QtQuickTest>

// Gives the tests the same QML environment as the program: its types and
// import paths, in the program's order.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(":/qml/"));
        engine->addImportPath(QStringLiteral(":/qml/design/"));
        engine->addImportPath(QStringLiteral(":/qml/CommonItems/"));
        engine->addImportPath(QStringLiteral("qrc:/"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(clientsim_qml, Setup)

#include "tst_qml.moc"
