/*
 * Loads plugins once for the whole run, beside one good plugin and folders whose resource files or
 * entry points are faulty, and keeps the captured log in a member. A data-driven slot checks that
 * each expected warning appears exactly once. Another compares the sorted log with the full
 * expected set, so that no other line slipped in. The last checks that the good plugin's tab and
 * controller still carry messages both ways. The host lives from initTestCase to cleanupTestCase,
 * so every slot sees the same loaded plugins.
 */
#include "logcapture.h"
#include "pluginhost.h"
#include "pluginloader.h"
#include "standinmessagegenerator.h"

#include <QDebug>
#include <QtTest>

#include <memory>

namespace {

QString pluginFolder(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/") + name;
}

QString quoted(const QString &text)
{
    QString out;
    QDebug(&out).nospace() << text;
    return out;
}

// Pairs a folder under the plugins folder, whose name also names the data row, with the exact text
// of its warning after the path.
struct ExpectedWarning
{
    const char *folder;
    const char *afterFolder; // what follows the quoted folder
};

// Each faulty folder of the plugins folder and the one warning it costs.
const ExpectedWarning expectedWarnings[] = {
    {"treeoverwritten", R"(  resources.rcc is damaged:  "children of node 0 outside the tree"  - ignoring plugin)"},
    {"truncatedintree", R"(  resources.rcc is damaged:  "children of node 0 outside the tree"  - ignoring plugin)"},
    {"datapastend", R"(  resources.rcc is damaged:  "data of node 3 outside the file"  - ignoring plugin)"},
    {"newerapi", R"(  resources.rcc is damaged:  "children of node 0 outside the tree"  - ignoring plugin)"},
    {"zlibclaim", R"(  resources.rcc is damaged:  "node 3 claims 1768842272 bytes, more than its data can hold"  - ignoring plugin)"},
    {"zstdclaim", R"(  resources.rcc is damaged:  "node 3 claims 2147483647 bytes, more than its data can hold"  - ignoring plugin)"},
    {"namethrows", R"(  entry point  getPluginName  threw:  "no name today"  - ignoring plugin)"},
    {"versionthrows", R"(  entry point  getRequiredApiVersion  threw - ignoring plugin)"},
    {"controllerthrows", R"(  entry point  getPluginController  threw:  "no controller today"  - ignoring plugin)"},
    {"nameless", R"(  required api version:  3  but simulator has:  2  - ignoring plugin)"},
};

// Builds the full line as the capture reports it: the "default: " category prefix, the folder path
// quoted by QDebug, and then the tail.
QString warningFor(const ExpectedWarning &expected)
{
    return QStringLiteral("default: ") + quoted(pluginFolder(QLatin1String(expected.folder)))
        + QLatin1String(expected.afterFolder);
}

} // namespace

// Runs beside one good plugin and plugins that once took the whole program down:
// resource files with a damaged tree or a false size claim, entry points that throw, a
// plugin without a name.
class tst_PluginLoaderFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void faultyPluginCostsOneWarning_data();
    void faultyPluginCostsOneWarning();
    void nothingElseIsReported();
    void goodPluginStillWorks();

private:
    StandInMessageGenerator m_msgGen;
    std::unique_ptr<PluginHost> m_host;
    QStringList m_log;
};

void tst_PluginLoaderFaults::initTestCase()
{
    m_host = std::make_unique<PluginHost>();
    QVERIFY(m_host->isValid());
    LogCapture log;
    PluginLoader loader;
    loader.addPlugins(m_host->tabBar(), m_host->stackLayout(), &m_msgGen);
    // Only lines logged during addPlugins are kept, because the capture ends when initTestCase
    // returns.
    m_log = log.categorizedLines();
}

void tst_PluginLoaderFaults::cleanupTestCase()
{
    // Destroys the host and the plugin pages it holds at the end of the run.
    m_host.reset();
}

void tst_PluginLoaderFaults::faultyPluginCostsOneWarning_data()
{
    QTest::addColumn<QString>("warning");
    for (const ExpectedWarning &expected : expectedWarnings) {
        // Makes sure each listed folder is in place with its resources.rcc before its row is
        // created.
        QVERIFY(QFile::exists(pluginFolder(QLatin1String(expected.folder)) + QStringLiteral("/resources.rcc")));
        QTest::newRow(expected.folder) << warningFor(expected);
    }
}

void tst_PluginLoaderFaults::faultyPluginCostsOneWarning()
{
    QFETCH(QString, warning);
    // Exactly one: a warning logged twice for one plugin fails as surely as one that is missing.
    QCOMPARE(m_log.count(warning), 1);
}

void tst_PluginLoaderFaults::nothingElseIsReported()
{
    QStringList expected;
    for (const ExpectedWarning &warning : expectedWarnings)
        expected.append(warningFor(warning));
    // Both lists are sorted, so only the set of lines and how often each occurs matter, not the
    // order in which the loader met the folders.
    QStringList log = m_log;
    log.sort();
    expected.sort();
    QCOMPARE(log, expected);
}

void tst_PluginLoaderFaults::goodPluginStillWorks()
{
    const QStringList builtIn = {QStringLiteral("Marvolen API"), QStringLiteral("Dynamic GUI"),
                                 QStringLiteral("UDP Video")};
    QCOMPARE(m_host->tabTitles(), builtIn + QStringList{QStringLiteral("good")});
    QCOMPARE(m_host->pageNames(), (QStringList{QString(), QString(), QString(), QStringLiteral("good")}));

    // Index 3 is the first slot after the three built-in tabs, which belongs to the good plugin.
    QObject *controller = m_host->controllerAt(3);
    QVERIFY(controller);
    // Emitting the generator's signal by hand feeds a raw line as though it had come from the
    // host.
    emit m_msgGen.rawMsgReceived(QStringLiteral("to good"));
    QCOMPARE(controller->property("received").toStringList(), QStringList{QStringLiteral("to good")});
    QVERIFY(QMetaObject::invokeMethod(controller, "send", Q_ARG(QString, QStringLiteral("from good"))));
    QCOMPARE(m_msgGen.sent, QStringList{QStringLiteral("from good")});
}

QTEST_MAIN(tst_PluginLoaderFaults)
#include "tst_pluginloader_faults.moc"
