#include "logcapture.h"
#include "pluginhost.h"
#include "pluginloader.h"
#include "pluginresources.h"
#include "standinmessagegenerator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {

// Every line, in full, when there are some.
void verifyNothingLogged(const LogCapture &capture)
{
    const QStringList lines = capture.categorizedLines();
    QVERIFY2(lines.isEmpty(), qPrintable(QString::number(lines.size()) + " lines:\n" + lines.join('\n')));
}

} // namespace

// A plugin page built from all seven boxes of the program's own module: it
// loads, shows and is torn down at exit without a line in the log.
class tst_PluginLoaderAllBoxes : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void pageComesAndGoesQuietly_data();
    void pageComesAndGoesQuietly();
};

void tst_PluginLoaderAllBoxes::cleanupTestCase()
{
    unregisterPluginResources();
}

void tst_PluginLoaderAllBoxes::pageComesAndGoesQuietly_data()
{
    QTest::addColumn<bool>("pageShown");

    QTest::newRow("page shown at exit") << true;
    QTest::newRow("another tab shown at exit") << false;
}

void tst_PluginLoaderAllBoxes::pageComesAndGoesQuietly()
{
    QFETCH(bool, pageShown);

    auto capture = std::make_unique<LogCapture>();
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
    QCOMPARE(host->pageNames().indexOf(QStringLiteral("boxes")), 3);
    host->tabBar()->setProperty("currentIndex", 3);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QStringList boxes { "informationBox", "connectionBox", "monitoringMessageBox", "controlMessageBox",
                              "videoMessageBox", "freeTextBox", "messagesBox" };
    for (const QString &name : boxes) {
        auto *box = root->findChild<QQuickItem *>(name);
        QVERIFY2(box, qPrintable(name));
        QVERIFY2(box->isVisible() && box->width() > 0 && box->height() > 0, qPrintable(name));
    }
    if (!pageShown)
        host->tabBar()->setProperty("currentIndex", 0);
    verifyNothingLogged(*capture);

    // Closing tears the page down with the engine, as the program does at exit.
    capture.reset();
    capture = std::make_unique<LogCapture>();
    window->close();
    root->setParentItem(nullptr);
    host.reset();
    window.reset();
    verifyNothingLogged(*capture);
}

QTEST_MAIN(tst_PluginLoaderAllBoxes)
#include "tst_pluginloader_allboxes.moc"
