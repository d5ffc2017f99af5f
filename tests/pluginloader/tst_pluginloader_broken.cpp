/*
 * Loads plugins into a host that sits beside one good plugin and several broken ones, captures
 * everything logged while that happens, and rebuilds the expected warnings itself by walking the
 * plugins folder. For library and QML failures it asks Qt for the error the loader would meet, so
 * the expected text follows the platform rather than a fixed string. The log must match line for
 * line, in the order the folder iterator lists the entries, and only the good plugin may add a
 * tab.
 */
#include "logcapture.h"
#include "pluginhost.h"
#include "pluginloader.h"
#include "standinmessagegenerator.h"

#include <QDebug>
#include <QDirIterator>
#include <QLibrary>
#include <QQmlComponent>
#include <QtTest>

namespace {

QString pluginsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
}

QString quoted(const QString &text)
{
    QString out;
    // QDebug puts a QString in quotes and escapes it, so the expected text carries the same
    // quoting as a logged string.
    QDebug(&out).nospace() << text;
    return out;
}

QString libraryError(const QString &folder)
{
    QLibrary probe(folder + QStringLiteral("/lib"));
    // An empty result means the library did load; the broken folders are checked to give a
    // non-empty one.
    return probe.load() ? QString() : probe.errorString();
}

QString componentError(const QString &name)
{
    QQmlEngine engine;
    QQmlComponent probe(&engine, QUrl(QStringLiteral("qrc:/plugins/") + name + QStringLiteral("/TabEntry.qml")));
    // Trimmed so that whitespace around the error text cannot break the comparison with the logged
    // line.
    return probe.errorString().trimmed();
}

} // namespace

// Runs beside one good plugin and one broken plugin of every kind.
class tst_PluginLoaderBroken : public QObject
{
    Q_OBJECT

private slots:
    void brokenPluginsAreSkippedWithWarning();
};

void tst_PluginLoaderBroken::brokenPluginsAreSkippedWithWarning()
{
    StandInMessageGenerator msgGen;
    PluginHost host;
    QVERIFY(host.isValid());
    LogCapture log;
    PluginLoader loader;
    loader.addPlugins(host.tabBar(), host.stackLayout(), &msgGen);
    // Taken right after addPlugins, so only the lines produced by loading are compared.
    const QStringList lines = log.categorizedLines();

    QStringList expectedLog;
    QStringList listed;
    QDirIterator entries(pluginsFolder(), QDir::AllEntries | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        const QString folder = pluginsFolder() + QLatin1Char('/') + name;
        listed.append(name);
        const QString prefix = QStringLiteral("default: ") + quoted(folder);
        // The folder name chooses the expected warning; "good" matches no branch and adds nothing
        // to the expected log.
        if (name == QLatin1String("nolib") || name == QLatin1String("missingdep")) {
            const QString error = libraryError(folder);
            QVERIFY(!error.isEmpty());
            if (name == QLatin1String("missingdep"))
                QVERIFY2(error.contains(QLatin1String("libfixturedep")), qPrintable(error));
            expectedLog.append(prefix + QStringLiteral("  library cannot be loaded:  ") + quoted(error)
                               + QStringLiteral("  - ignoring plugin"));
        } else if (name == QLatin1String("noentry")) {
            expectedLog.append(prefix + QStringLiteral("  library lacks the entry point  getPluginController  - ignoring plugin"));
        } else if (name == QLatin1String("corrupt")) {
            expectedLog.append(prefix + QStringLiteral(R"(  resources.rcc is damaged:  "no resource file header"  - ignoring plugin)"));
        } else if (name == QLatin1String("qmlerror") || name == QLatin1String("notabentry")) {
            const QString error = componentError(name);
            QVERIFY(!error.isEmpty());
            // Unlike the other warnings, these two name the plugin rather than its folder path.
            expectedLog.append(QStringLiteral("default: ") + quoted(name) + QStringLiteral("  tab cannot be created:  ")
                               + quoted(error) + QStringLiteral("  - ignoring plugin"));
        }
    }
    listed.sort();
    // Guards the walk above, because a missing or extra folder would silently change the expected
    // log.
    QCOMPARE(listed, (QStringList{"corrupt", "good", "missingdep", "noentry", "nolib", "notabentry", "qmlerror"}));

    QCOMPARE(lines, expectedLog);
    // The three built-in tabs come first, and the good plugin's tab comes fourth; built-in pages
    // have an empty page name.
    QCOMPARE(host.tabTitles(), (QStringList{QStringLiteral("Marvolen API"), QStringLiteral("Dynamic GUI"),
                                            QStringLiteral("UDP Video"), QStringLiteral("good")}));
    QCOMPARE(host.pageNames(), (QStringList{QString(), QString(), QString(), QStringLiteral("good")}));
}

QTEST_MAIN(tst_PluginLoaderBroken)
#include "tst_pluginloader_broken.moc"
