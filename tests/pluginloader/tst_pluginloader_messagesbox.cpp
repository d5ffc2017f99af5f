#include "logcapture.h"
#include "pluginwindow.h"

#include <QQuickItem>
#include <QtTest>

#include <algorithm>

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
    void pageLogsAndClosesQuietly();
};

void tst_PluginLoaderMessagesBox::pageLogsAndClosesQuietly()
{
    PluginWindow page;
    QVERIFY(page.root());
    QCOMPARE(page.host().pageNames().indexOf(QStringLiteral("messages")), 3);
    QVERIFY(page.show(3));

    auto *log = page.root()->findChild<QQuickItem *>(QStringLiteral("pluginLog"));
    QVERIFY(log);
    QMetaObject::invokeMethod(log, "logNewMessage", Q_ARG(QVariant, QStringLiteral("from the plugin")));
    QTRY_VERIFY(showsText(log, QStringLiteral("from the plugin")));

    // Closing tears the page down with the engine, as the program does.
    LogCapture capture;
    page.tearDown();
    QCOMPARE(capture.categorizedLines().join("\n"), QString());
}

QTEST_MAIN(tst_PluginLoaderMessagesBox)
#include "tst_pluginloader_messagesbox.moc"
