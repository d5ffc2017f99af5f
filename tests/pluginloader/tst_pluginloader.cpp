/*
 * Tests PluginLoader::addPlugins against fixture plugin folders beside the test binary. A plugin
 * is added as a tab and a page only when the message generator's ApiVersion is at least its
 * required version; otherwise a warning names both versions. Expected tabs, pages and log lines
 * are built in the order the file system lists the folders, since plugins are added in that order.
 * Added plugins' controllers get every raw message from the generator and send back through it,
 * while a missing argument, or a stack layout outside any QML engine, adds nothing and logs why.
 */
#include "logcapture.h"
#include "pluginhost.h"
#include "pluginloader.h"
#include "standinmessagegenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

namespace {

// Folder and shown name differ for the plugin with non-ASCII names; requiredVersion is compared
// with the generator's API version.
struct FixturePlugin
{
    QString folder;
    QString name;
    int requiredVersion;
};

// The plugin folders this test's build puts beside it. Beside them lie a plain
// file, a folder without resources.rcc, a hidden plugin folder and a plugin
// directly in the plugins folder: none of them may turn up.
const QVector<FixturePlugin> &fixturePlugins()
{
    static const QVector<FixturePlugin> plugins = {
        {QStringLiteral("alpha"), QStringLiteral("alpha"), 2},
        {QStringLiteral("zero"), QStringLiteral("zero"), 0},
        {QStringLiteral("negative"), QStringLiteral("negative"), -1},
        {QStringLiteral("gamma"), QStringLiteral("gamma"), 3},
        {QStringLiteral(u"ordner-ä"), QStringLiteral(u"Größe ✓ 表"), 1},
    };
    return plugins;
}

// The host's pages before any plugin; they have no plugin name, so their page names are empty.
const QStringList builtInTabs = {QStringLiteral("Marvolen API"), QStringLiteral("Dynamic GUI"),
                                 QStringLiteral("UDP Video")};
const QStringList builtInPages = {QString(), QString(), QString()};

// The fixture plugins in the order in which the file system lists their folders.
QVector<FixturePlugin> pluginsInListingOrder()
{
    QVector<FixturePlugin> ordered;
    // Entries that are not fixture plugins, such as the plain file, match nothing below and are
    // skipped.
    QDirIterator entries(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    while (entries.hasNext()) {
        entries.next();
        for (const FixturePlugin &plugin : fixturePlugins()) {
            if (plugin.folder == entries.fileName())
                ordered.append(plugin);
        }
    }
    return ordered;
}

QString ignoredLine(const FixturePlugin &plugin, int apiVersion)
{
    // The exact warning text, with the "default: " category prefix that LogCapture adds.
    return QStringLiteral("default: \"%1\"  required api version:  %2  but simulator has:  %3  - ignoring plugin")
        .arg(plugin.name)
        .arg(plugin.requiredVersion)
        .arg(apiVersion);
}

} // namespace

class tst_PluginLoader : public QObject
{
    Q_OBJECT

private slots:
    void takenByApiVersion_data();
    void takenByApiVersion();
    void controllersAreWiredBothWays();
    void missingArgumentIsRefused_data();
    void missingArgumentIsRefused();
    void stackLayoutOutsideQmlAddsNothing();
};

void tst_PluginLoader::takenByApiVersion_data()
{
    QTest::addColumn<QVariant>("apiVersion");
    QTest::addColumn<int>("effectiveVersion");

    QTest::newRow("2") << QVariant(2) << 2;
    // Gamma requires 3, the highest, so version 3 takes every plugin.
    QTest::newRow("3 takes all") << QVariant(3) << 3;
    // -1 takes only the plugin that requires -1.
    QTest::newRow("-1") << QVariant(-1) << -1;
    // Without an ApiVersion property, or with text in it, only the plugins requiring 0 or less are
    // taken.
    QTest::newRow("missing counts as 0") << QVariant() << 0;
    QTest::newRow("not a number counts as 0") << QVariant(QStringLiteral("two")) << 0;
}

void tst_PluginLoader::takenByApiVersion()
{
    QFETCH(QVariant, apiVersion);
    QFETCH(int, effectiveVersion);

    StandInMessageGenerator msgGen(apiVersion);
    PluginHost host;
    QVERIFY(host.isValid());
    LogCapture log;
    PluginLoader loader;
    loader.addPlugins(host.tabBar(), host.stackLayout(), &msgGen);

    QStringList expectedTabs = builtInTabs;
    QStringList expectedPages = builtInPages;
    QStringList expectedLog;
    const QVector<FixturePlugin> plugins = pluginsInListingOrder();
    QCOMPARE(plugins.size(), fixturePlugins().size());
    for (const FixturePlugin &plugin : plugins) {
        // The rule under test: a plugin is taken when the effective version is at least the
        // required one.
        if (effectiveVersion >= plugin.requiredVersion) {
            expectedTabs.append(plugin.name);
            expectedPages.append(plugin.name);
        } else {
            expectedLog.append(ignoredLine(plugin, effectiveVersion));
        }
    }
    // Taken plugins log nothing; each refused one logs one line.
    QCOMPARE(log.categorizedLines(), expectedLog);
    QCOMPARE(host.tabTitles(), expectedTabs);
    QCOMPARE(host.pageNames(), expectedPages);
}

void tst_PluginLoader::controllersAreWiredBothWays()
{
    StandInMessageGenerator msgGen;
    PluginHost host;
    QVERIFY(host.isValid());
    PluginLoader loader;
    loader.addPlugins(host.tabBar(), host.stackLayout(), &msgGen);

    const QStringList pages = host.pageNames();
    // Version 2 by default takes four of the five fixtures; only gamma, requiring 3, is left out.
    QCOMPARE(pages.size(), builtInPages.size() + 4);
    QVector<QObject *> controllers;
    for (int i = builtInPages.size(); i < pages.size(); ++i) {
        QObject *controller = host.controllerAt(i);
        QVERIFY2(controller, qPrintable(pages.at(i)));
        // Each page has its own controller.
        QVERIFY(!controllers.contains(controller));
        controllers.append(controller);
    }

    // Text that is not JSON is passed on as well, unchanged, to each controller.
    const QStringList incoming = {QStringLiteral("not json {"),
                                  QStringLiteral(R"({"header":{"messageName":"X"}})")};
    for (const QString &message : incoming)
        emit msgGen.rawMsgReceived(message);
    for (QObject *controller : qAsConst(controllers))
        QCOMPARE(controller->property("received").toStringList(), incoming);

    QStringList expectedSent;
    for (int i = 0; i < controllers.size(); ++i) {
        const QString message = QStringLiteral("from ") + pages.at(builtInPages.size() + i);
        // Each controller's send goes through the generator's sendMessage, so sent lists the
        // messages in page order.
        QVERIFY(QMetaObject::invokeMethod(controllers.at(i), "send", Q_ARG(QString, message)));
        expectedSent.append(message);
    }
    QCOMPARE(msgGen.sent, expectedSent);
}

void tst_PluginLoader::missingArgumentIsRefused_data()
{
    QTest::addColumn<bool>("withTabBar");
    QTest::addColumn<bool>("withStackLayout");
    QTest::addColumn<bool>("withMsgGen");

    QTest::newRow("no tab bar") << false << true << true;
    QTest::newRow("no stack layout") << true << false << true;
    QTest::newRow("no message generator") << true << true << false;
}

void tst_PluginLoader::missingArgumentIsRefused()
{
    QFETCH(bool, withTabBar);
    QFETCH(bool, withStackLayout);
    QFETCH(bool, withMsgGen);

    StandInMessageGenerator msgGen;
    PluginHost host;
    QVERIFY(host.isValid());
    LogCapture log;
    PluginLoader loader;
    // Exactly one of the three arguments is null in each row.
    loader.addPlugins(withTabBar ? host.tabBar() : nullptr,
                      withStackLayout ? host.stackLayout() : nullptr,
                      withMsgGen ? &msgGen : nullptr);

    QCOMPARE(log.categorizedLines(),
             QStringList{QStringLiteral(
                 "default: addPlugins needs a tab bar, a stack layout and a message generator")});
    // Nothing is added beyond the built-in pages.
    QCOMPARE(host.tabTitles(), builtInTabs);
    QCOMPARE(host.pageNames(), builtInPages);
}

void tst_PluginLoader::stackLayoutOutsideQmlAddsNothing()
{
    StandInMessageGenerator msgGen;
    PluginHost host;
    QVERIFY(host.isValid());
    // A QObject made in C++ has no QML context, so plugin pages cannot be created for it.
    QObject notInQml;
    LogCapture log;
    PluginLoader loader;
    loader.addPlugins(host.tabBar(), &notInQml, &msgGen);

    QStringList expectedLog;
    for (const FixturePlugin &plugin : pluginsInListingOrder()) {
        // Plugins that pass the version check at 2 are refused for the stack layout instead; gamma
        // still fails on its version first.
        if (plugin.requiredVersion <= 2)
            expectedLog.append(QStringLiteral("default: \"%1\"  stack layout belongs to no QML engine - ignoring plugin")
                                   .arg(plugin.name));
        else
            expectedLog.append(ignoredLine(plugin, 2));
    }
    QCOMPARE(log.categorizedLines(), expectedLog);
    QCOMPARE(host.tabTitles(), builtInTabs);
}

QTEST_MAIN(tst_PluginLoader)
#include "tst_pluginloader.moc"
