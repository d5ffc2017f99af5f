#include "logcapture.h"
#include "pluginwindow.h"

#include <QQuickItem>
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
    void pageComesAndGoesQuietly_data();
    void pageComesAndGoesQuietly();
};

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
    PluginWindow page;
    QVERIFY(page.root());
    QCOMPARE(page.host().pageNames().indexOf(QStringLiteral("boxes")), 3);
    QVERIFY(page.show(3));

    const QStringList boxes { "informationBox", "connectionBox", "monitoringMessageBox", "controlMessageBox",
                              "videoMessageBox", "freeTextBox", "messagesBox" };
    for (const QString &name : boxes) {
        auto *box = page.root()->findChild<QQuickItem *>(name);
        QVERIFY2(box, qPrintable(name));
        QVERIFY2(box->isVisible() && box->width() > 0 && box->height() > 0, qPrintable(name));
    }
    if (!pageShown)
        page.host().tabBar()->setProperty("currentIndex", 0);
    verifyNothingLogged(*capture);

    capture.reset();
    capture = std::make_unique<LogCapture>();
    page.tearDown();
    verifyNothingLogged(*capture);
}

QTEST_MAIN(tst_PluginLoaderAllBoxes)
#include "tst_pluginloader_allboxes.moc"
