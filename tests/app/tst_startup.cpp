/*
 * Checks the application's start-up helpers. It covers whether each registered QML type can be
 * created only from its own module at version 1.0, whether pointer and list meta types exist for
 * the controllers, the order of the import paths, and whether the design and CommonItems modules
 * load from compiled-in resources alone. It also checks the exit codes of the built helper
 * programs. initTestCase registers the types and builds one engine that every QML test shares, so
 * registration and import paths are in place before any component is compiled. The exit-code rows
 * run separate executables whose paths come from build definitions.
 */
#include "startup.h"

#include "dynamicguicontroller.h"
#include "messagegenerator.h"
#include "pluginloader.h"
#include "udpvideocontroller.h"

#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets a QTest data column carry a meta-object pointer, which metaTypes_data needs.
Q_DECLARE_METATYPE(const QMetaObject *)

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typesFromTheirOwnModules_data();
    void typesFromTheirOwnModules();
    void metaTypes_data();
    void metaTypes();
    void importPathsInOrder();
    void modulesFromResourcesOnly();
    void exitCode_data();
    void exitCode();

private:
    // Shared by every QML test in this class; created in initTestCase and destroyed with the test
    // object, so compiled modules and import paths carry over between tests.
    std::unique_ptr<QQmlEngine> m_engine;
};

void tst_Startup::initTestCase()
{
    // Registration comes first so that the types exist before the engine compiles any document
    // importing their modules.
    Startup::registerQmlTypes();
    m_engine = std::make_unique<QQmlEngine>();
    // importPathsInOrder and modulesFromResourcesOnly both depend on these paths being on the
    // shared engine.
    Startup::addImportPaths(*m_engine);
}

void tst_Startup::typesFromTheirOwnModules_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("creatable");

    // Each type gets two rows: its own module at 1.0 must create it and the same module at 2.0
    // must not, e.g. "io.qt.PluginLoader 1.0" builds a PluginLoader while "io.qt.PluginLoader 2.0"
    // fails.
    const QStringList types { "MessageGenerator", "DynamicGuiController", "UdpVideoController",
                              "PluginLoader", "MessageLogModel" };
    for (const QString &type : types) {
        QTest::addRow("%s from its module", qPrintable(type))
            << QStringLiteral("io.qt.%1 1.0").arg(type) << type << true;
        QTest::addRow("%s at 2.0", qPrintable(type))
            << QStringLiteral("io.qt.%1 2.0").arg(type) << type << false;
    }
    // These cross-module rows make sure a type is not also exported under another type's module
    // URI.
    QTest::newRow("MessageGenerator from another module")
        << "io.qt.PluginLoader 1.0" << "MessageGenerator" << false;
    QTest::newRow("PluginLoader from another module")
        << "io.qt.MessageGenerator 1.0" << "PluginLoader" << false;
}

void tst_Startup::typesFromTheirOwnModules()
{
    QFETCH(QString, module);
    QFETCH(QString, type);
    QFETCH(bool, creatable);

    QQmlComponent component(m_engine.get());
    // Builds a two-line document such as "import io.qt.MessageGenerator 1.0" followed by
    // "MessageGenerator {}", with no base URL.
    component.setData(QStringLiteral("import %1\n%2 {}\n").arg(module, type).toUtf8(), QUrl());
    std::unique_ptr<QObject> object(component.create());
    // create() returns null when the import or the type can't be resolved, which is the expected
    // result for the non-creatable rows; the class name then confirms the right type was built.
    QCOMPARE(bool(object), creatable);
    if (creatable)
        QCOMPARE(QString::fromLatin1(object->metaObject()->className()), type);
}

void tst_Startup::metaTypes_data()
{
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<const QMetaObject *>("metaObject");

    QTest::newRow("MessageGenerator") << QByteArray("MessageGenerator") << &MessageGenerator::staticMetaObject;
    QTest::newRow("DynamicGuiController") << QByteArray("DynamicGuiController")
                                          << &DynamicGuiController::staticMetaObject;
    QTest::newRow("UdpVideoController") << QByteArray("UdpVideoController")
                                        << &UdpVideoController::staticMetaObject;
    QTest::newRow("PluginLoader") << QByteArray("PluginLoader") << &PluginLoader::staticMetaObject;
}

void tst_Startup::metaTypes()
{
    QFETCH(QByteArray, className);
    QFETCH(const QMetaObject *, metaObject);

    // The name is the class name with a star, e.g. "MessageGenerator*"; it must be registered,
    // flagged as a QObject pointer, and tied to that class's static meta-object.
    const int pointerType = QMetaType::type(className + '*');
    QVERIFY(pointerType != QMetaType::UnknownType);
    QVERIFY(QMetaType::typeFlags(pointerType) & QMetaType::PointerToQObject);
    QCOMPARE(QMetaType::metaObjectForType(pointerType), metaObject);

    // The list type, e.g. "QQmlListProperty<PluginLoader>", must be registered too, but it has no
    // meta-object of its own.
    const int listType = QMetaType::type("QQmlListProperty<" + className + '>');
    QVERIFY(listType != QMetaType::UnknownType);
    QCOMPARE(QMetaType::metaObjectForType(listType), nullptr);
}

void tst_Startup::importPathsInOrder()
{
    // Each path added is put in front of those added before it.
    const QStringList expected { "qrc:/", "qrc:/qml/CommonItems/", "qrc:/qml/design/", "qrc:/qml/" };
    // Only the first four entries are compared, so the paths the engine holds by default after
    // them don't affect the result.
    QCOMPARE(m_engine->importPathList().mid(0, 4), expected);
}

void tst_Startup::modulesFromResourcesOnly()
{
    // A document in an empty folder: nothing on disk can stand in for the modules.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    // The working directory and the document's base URL both point into the empty folder, so the
    // imported modules can come only from the engine's qrc paths.
    QVERIFY(QDir::setCurrent(folder.path()));

    QQmlComponent component(m_engine.get());
    component.setData(R"(
import QtQuick 2.10
import design 1.0
import CommonItems 1.0

Item {
    property color background: Design.backgroundColor
    property int bigMargin: Design.bigMargin
    property Item box: ConnectionBox {}
    property Item revision: Version {}
}
)",
                      QUrl::fromLocalFile(folder.filePath(QStringLiteral("probe.qml"))));
    std::unique_ptr<QObject> root(component.create());
    // Restored before QVERIFY2, which returns on failure and would otherwise leave the process
    // inside a folder that is deleted when the test ends.
    QDir::setCurrent(previous);
    QVERIFY2(root, qPrintable(component.errorString()));

    // These values are the ones supplied by the design singleton that was loaded from resources.
    QCOMPARE(root->property("background").value<QColor>(), QColor("gainsboro"));
    QCOMPARE(root->property("bigMargin").toInt(), 20);
    auto *box = root->property("box").value<QQuickItem *>();
    QVERIFY(box);
    // The box's own elements were made from the compiled-in file.
    QVERIFY(!box->childItems().isEmpty());
    // The child's context base URL names the file it was created from, which must be the qrc copy.
    QCOMPARE(qmlContext(box->childItems().first())->baseUrl(),
             QUrl(QStringLiteral("qrc:/CommonItems/ConnectionBox.qml")));
}

void tst_Startup::exitCode_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("exitCode");

    // Each program is a compile-time definition naming a helper executable, and the data tag says
    // how that program ends.
    QTest::newRow("window closed") << QStringLiteral(AUTOCLOSE_PROGRAM) << 0;
    // exit(-1) reaches the parent as 255.
    QTest::newRow("root document missing") << QStringLiteral(NOROOT_PROGRAM) << 255;
    QTest::newRow("root document broken") << QStringLiteral(BROKENROOT_PROGRAM) << 255;
}

void tst_Startup::exitCode()
{
    QFETCH(QString, program);
    QFETCH(int, exitCode);

    QProcess process;
    // The child's stderr goes straight to this test's stderr so its QML errors show in the log;
    // stdout is captured and never read.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, QStringList());
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    // A program that hangs fails the test after 60 seconds instead of blocking the run.
    QVERIFY(process.waitForFinished(60000));
    // NormalExit rules out a crash, so the exit code compared next is meaningful.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
