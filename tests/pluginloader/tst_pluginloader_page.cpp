#include "startup.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

// Plugin pages in the program's own window, loaded by its own loader from the
// plugins folder beside this test. The build says which pages lie there
// (PAGE_PLUGINS) and how big the tab area must become (TAB_AREA_SIZE).
class tst_PluginLoaderPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void shownPageTakesTheTabAreaSize_data();
    void shownPageTakesTheTabAreaSize();
    // Last: it takes the window down.
    void controllersEndWithTheEngine();

private:
    QQuickItem *pluginPage(const QString &name) const;
    QQuickItem *tabButton(const QString &title) const;

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_bar = nullptr;
    QQuickItem *m_pages = nullptr;
};

void tst_PluginLoaderPage::initTestCase()
{
    Startup::registerQmlTypes();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    Startup::addImportPaths(*m_engine);
    m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_bar = m_window->findChild<QQuickItem *>(QStringLiteral("tabBar"));
    m_pages = m_window->findChild<QQuickItem *>(QStringLiteral("tabPages"));
    QVERIFY(m_bar && m_pages);

    QStringList loaded;
    for (QQuickItem *page : m_pages->childItems()) {
        const QString name = page->property("pluginName").toString();
        if (!name.isEmpty())
            loaded.append(name);
    }
    QStringList expected = QStringLiteral(PAGE_PLUGINS).split(QLatin1Char(','));
    std::sort(loaded.begin(), loaded.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(loaded, expected);
}

void tst_PluginLoaderPage::cleanupTestCase()
{
    m_engine.reset();
}

QQuickItem *tst_PluginLoaderPage::pluginPage(const QString &name) const
{
    const QList<QQuickItem *> pages = m_pages->childItems();
    const auto page = std::find_if(pages.begin(), pages.end(), [&](QQuickItem *item) {
        return item->property("pluginName").toString() == name;
    });
    return page == pages.end() ? nullptr : *page;
}

QQuickItem *tst_PluginLoaderPage::tabButton(const QString &title) const
{
    for (int i = 0; i < m_bar->property("count").toInt(); ++i) {
        QQuickItem *button = nullptr;
        QMetaObject::invokeMethod(m_bar, "itemAt", Q_RETURN_ARG(QQuickItem *, button), Q_ARG(int, i));
        if (button && button->property("text").toString() == title)
            return button;
    }
    return nullptr;
}

// The tab area is as big as the biggest size a page asks for, never the window's; the
// page shown is stretched to it, whatever smaller size it asked for itself.
void tst_PluginLoaderPage::shownPageTakesTheTabAreaSize_data()
{
    QTest::addColumn<QString>("plugin");
    for (const QString &plugin : QStringLiteral(PAGE_PLUGINS).split(QLatin1Char(',')))
        QTest::newRow(qPrintable(plugin)) << plugin;
}

void tst_PluginLoaderPage::shownPageTakesTheTabAreaSize()
{
    QFETCH(QString, plugin);
    QQuickItem *page = pluginPage(plugin);
    QQuickItem *tab = tabButton(plugin);
    QVERIFY(page && tab);

    const QPointF centre = tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_VERIFY(page->isVisible());
    // The layout places the page when the window polishes, just before a frame.
    QSignalSpy swapped(m_window, &QQuickWindow::frameSwapped);
    m_window->update();
    QVERIFY(swapped.wait());

    const QSizeF tabArea(TAB_AREA_SIZE);
    QCOMPARE(m_pages->size(), tabArea);
    QCOMPARE(page->size(), tabArea);
    QCOMPARE(page->mapToScene(QPointF(0, 0)), QPointF(0, m_bar->height()));
}

// The loader hands each controller to the QML engine: the program deletes it when
// the engine goes, so a plugin must not.
void tst_PluginLoaderPage::controllersEndWithTheEngine()
{
    QVector<QPointer<QObject>> controllers;
    for (const QString &plugin : QStringLiteral(PAGE_PLUGINS).split(QLatin1Char(','))) {
        QQuickItem *page = pluginPage(plugin);
        QVERIFY(page);
        QObject *controller = page->property("controller").value<QObject *>();
        QVERIFY2(controller && controller->inherits("FixtureController"), qPrintable(plugin));
        QVERIFY(!controller->parent());
        controllers.append(controller);
    }

    m_engine.reset();
    for (const QPointer<QObject> &controller : qAsConst(controllers))
        QVERIFY(controller.isNull());
}

QTEST_MAIN(tst_PluginLoaderPage)
#include "tst_pluginloader_page.moc"
