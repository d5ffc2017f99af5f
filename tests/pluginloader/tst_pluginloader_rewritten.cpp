#include "logcapture.h"
#include "pluginhost.h"
#include "pluginloader.h"
#include "rccdamage.h"
#include "standinmessagegenerator.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QString pluginFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/rewritten");
}

QByteArray contentsOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A plugin whose resource file is rewritten on disk once it is loaded, as an update or a
// disk error would leave it: what was checked and registered stays what Qt reads.
class tst_PluginLoaderRewritten : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void registeredBytesOutliveTheFile();
};

void tst_PluginLoaderRewritten::initTestCase()
{
    // Made here, and taken away again, because the test rewrites it.
    QDir(pluginFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(pluginFolder()));
    for (const char *file : {FIXTURE_LIB_FILE, "resources.rcc"}) {
        QVERIFY(QFile::copy(QStringLiteral(GOOD_FIXTURE_DIR "/") + QLatin1String(file),
                            pluginFolder() + QLatin1Char('/') + QLatin1String(file)));
    }
}

void tst_PluginLoaderRewritten::cleanupTestCase()
{
    QDir(pluginFolder()).removeRecursively();
}

void tst_PluginLoaderRewritten::registeredBytesOutliveTheFile()
{
    const QString tabEntry = QStringLiteral(":/plugins/good/TabEntry.qml");
    StandInMessageGenerator msgGen;
    PluginHost host;
    QVERIFY(host.isValid());
    LogCapture log;
    PluginLoader loader;
    loader.addPlugins(host.tabBar(), host.stackLayout(), &msgGen);
    QCOMPARE(log.categorizedLines(), QStringList());
    QCOMPARE(host.pageNames().value(3), QStringLiteral("good"));
    const QByteArray page = contentsOf(tabEntry);
    QVERIFY(page.contains("pluginName: \"good\""));

    const QString resourceFile = pluginFolder() + QStringLiteral("/resources.rcc");
    const QByteArray damaged = RccDamage::treeOverwritten(contentsOf(resourceFile));
    QFile file(resourceFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(damaged), qint64(damaged.size()));
    file.close();

    QCOMPARE(contentsOf(tabEntry), page);
}

QTEST_MAIN(tst_PluginLoaderRewritten)
#include "tst_pluginloader_rewritten.moc"
