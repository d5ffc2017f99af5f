#include "logcapture.h"
#include "pluginhost.h"
#include "pluginloader.h"
#include "pluginresources.h"
#include "standinmessagegenerator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Whether a text item drawn below the item starts with the text.
bool showsText(QQuickItem *item, const QString &text)
{
    if (item->inherits("QQuickTextEdit") && item->isVisible()
        && item->property("text").toString().startsWith(text))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [&text](QQuickItem *child) { return showsText(child, text); });
}

} // namespace

// A plugin page built from the program's own message log, shown in a window.
class tst_PluginLoaderMessagesBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void pageLogsAndClosesQuietly();
};

void tst_PluginLoaderMessagesBox::cleanupTestCase()
{
    unregisterPluginResources();
}

void tst_PluginLoaderMessagesBox::pageLogsAndClosesQuietly()
{
    StandInMessageGenerator msgGen;
    auto host = std::make_unique<PluginHost>();
    QVERIFY(host->isValid());
    auto window = std::make_unique<QQuickWindow>();
    window->resize(1340, 850);
    auto *root = qobject_cast<QQuickItem *>(host->stackLayout()->parent());
    QVERIFY(root);
    root->setParentItem(window->contentItem());

    PluginLoader loader;
    loader.addPlugins(host->tabBar(), host->stackLayout(), &msgGen);
    QCOMPARE(host->pageNames().indexOf(QStringLiteral("messages")), 3);
    host->tabBar()->setProperty("currentIndex", 3);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    auto *log = root->findChild<QQuickItem *>(QStringLiteral("pluginLog"));
    QVERIFY(log);
    QMetaObject::invokeMethod(log, "logNewMessage", Q_ARG(QVariant, QStringLiteral("from the plugin")));
    QTRY_VERIFY(showsText(log, QStringLiteral("from the plugin")));

    // Closing tears the page down with the engine, as the program does.
    LogCapture capture;
    window->close();
    root->setParentItem(nullptr);
    host.reset();
    window.reset();
    QCOMPARE(capture.categorizedLines().join("\n"), QString());
}

QTEST_MAIN(tst_PluginLoaderMessagesBox)
#include "tst_pluginloader_messagesbox.moc"
