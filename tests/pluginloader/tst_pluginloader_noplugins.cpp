/*
 * Checks that when no plugins folder sits beside the test binary, the loader adds no tab and logs
 * nothing, not even a debug line.
 */
#include "logcapture.h"
#include "pluginhost.h"
#include "pluginloader.h"
#include "standinmessagegenerator.h"

#include <QDir>
#include <QLoggingCategory>
#include <QtTest>

// Runs from a folder without a plugins folder.
class tst_PluginLoaderNoPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingIsAddedOrReported();
};

void tst_PluginLoaderNoPlugins::initTestCase()
{
    // Turns on debug output for the default category, so a debug message from the loader would
    // also reach the capture.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
    // The test proves something only if the folder is truly absent.
    QVERIFY(!QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins")).exists());
}

void tst_PluginLoaderNoPlugins::nothingIsAddedOrReported()
{
    StandInMessageGenerator msgGen;
    PluginHost host;
    QVERIFY(host.isValid());
    LogCapture log;
    PluginLoader loader;
    loader.addPlugins(host.tabBar(), host.stackLayout(), &msgGen);

    QCOMPARE(log.categorizedLines(), QStringList());
    QCOMPARE(host.tabTitles(), (QStringList{QStringLiteral("Marvolen API"),
                                            QStringLiteral("Dynamic GUI"),
                                            QStringLiteral("UDP Video")}));
    // Only the three built-in pages exist.
    QCOMPARE(host.pageNames().size(), 3);
}

QTEST_MAIN(tst_PluginLoaderNoPlugins)
#include "tst_pluginloader_noplugins.moc"
