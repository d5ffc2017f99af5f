// The program's own start-up and root document, driven through its QML tree
// against a real host on loopback.
#include "quicktree.h"
#include "startup.h"
#include "testhost.h"

#include <QDesktopServices>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

// Stands in for the browser: records the addresses that the program opens.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Every address passed to open, in call order, duplicates kept.
    QList<QUrl> opened;

public slots:
    // Invoked by name as "open" by QDesktopServices, through the handler registered in
    // urlsOpenedBy.
    void open(const QUrl &url) { opened << url; }
};

class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mainWindow();
    void tabsSelectPages();
    void widerWindowWidensTabBar();
    void documentationButton();
    void pluginEntries();
    void manyTabsLeaveTheDocumentationButtonFree();
    void connectAnnounceAndAnswer();

private:
    // Valid only between init and cleanup, while m_window exists.
    QQuickItem *content() const { return m_window->contentItem(); }
    QList<QUrl> urlsOpenedBy(const std::function<void()> &clicks);

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

// Types are registered once for the run; each test function then gets a fresh engine in init.
void tst_EndToEnd::initTestCase()
{
    Startup::registerQmlTypes();
}

void tst_EndToEnd::init()
{
    // A new engine per function loads the real root document, so tabs added or selections made in
    // one function never reach the next.
    m_engine = std::make_unique<QQmlApplicationEngine>();
    Startup::addImportPaths(*m_engine);
    m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Layouts place their items in this frame; the position checks and the clicks below rely on
    // it.
    QVERIFY(QuickTree::waitForFrame(m_window));
}

void tst_EndToEnd::cleanup()
{
    // Destroying the engine destroys the window, so the pointer is cleared along with it.
    m_engine.reset();
    m_window = nullptr;
}

void tst_EndToEnd::mainWindow()
{
    QCOMPARE(m_window->title(), QStringLiteral("Client simulator"));
    QCOMPARE(m_window->size(), QSize(1340, 850));
    QCOMPARE(m_window->minimumSize(), QSize(1340, 800));
    QCOMPARE(m_window->color(), QColor("gainsboro"));

    QQuickItem *bar = QuickTree::byObjectName(content(), QStringLiteral("tabBar"));
    QVERIFY(bar);
    // Three built-in tabs, the first one selected. itemAt is called by name and returns the button
    // at index i.
    QCOMPARE(bar->property("count").toInt(), 3);
    QCOMPARE(bar->property("currentIndex").toInt(), 0);
    const QStringList titles { "Marvolen API", "Dynamic GUI", "UDP Video" };
    for (int i = 0; i < titles.size(); ++i) {
        QQuickItem *button = nullptr;
        QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem *, button), Q_ARG(int, i));
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), titles.at(i));
        QCOMPARE(button->property("width").toReal(), 150.0);
    }

    QQuickItem *docs = QuickTree::buttonByText(content(), QStringLiteral("Documentation"));
    QVERIFY(docs);
    QCOMPARE(docs->width(), 200.0);
    QCOMPARE(docs->height(), bar->height());
    // The button takes the last 200 of the 1340-wide window, so the bar gets 1340 - 200 = 1140 and
    // the button sits at x 1140.
    QCOMPARE(docs->position(), QPointF(1140, 0));
    QCOMPARE(bar->width(), 1140.0);

    QQuickItem *apiVersion = QuickTree::byObjectName(content(), QStringLiteral("apiVersionText"));
    QQuickItem *revision = QuickTree::byObjectName(content(), QStringLiteral("gitRevision"));
    QVERIFY(apiVersion && revision);
    QCOMPARE(apiVersion->property("text").toString(), QStringLiteral("Api ver: 2"));
    // Both texts end 3 short of the right edge and the revision touches the bottom; the API
    // version sits directly above the revision.
    QCOMPARE(revision->x() + revision->width(), 1337.0);
    QCOMPARE(revision->y() + revision->height(), 850.0);
    QCOMPARE(apiVersion->x() + apiVersion->width(), 1337.0);
    QCOMPARE(apiVersion->y() + apiVersion->height(), revision->y());
}

void tst_EndToEnd::tabsSelectPages()
{
    const QStringList pages { "mvApiTab", "dynamicUiTab", "udpVideoTab" };
    QQuickItem *bar = QuickTree::byObjectName(content(), QStringLiteral("tabBar"));
    // Walks from the last tab to the first, so every click changes the selection, including the
    // final return to index 0, which was current at the start.
    for (int selected = pages.size() - 1; selected >= 0; --selected) {
        QuickTree::click(QuickTree::buttonByText(bar, QStringList { "Marvolen API", "Dynamic GUI", "UDP Video" }.at(selected)));
        QTRY_COMPARE(bar->property("currentIndex").toInt(), selected);
        for (int page = 0; page < pages.size(); ++page) {
            QQuickItem *tab = QuickTree::byObjectName(content(), pages.at(page));
            QVERIFY(tab);
            // Only the selected page is visible; byObjectName still finds the hidden pages.
            QCOMPARE(tab->isVisible(), page == selected);
        }
    }
}

void tst_EndToEnd::widerWindowWidensTabBar()
{
    // At 1600 wide the bar becomes 1600 - 200 = 1400, and the button keeps its 200 and moves to x
    // 1400.
    m_window->resize(1600, 900);
    QQuickItem *bar = QuickTree::byObjectName(content(), QStringLiteral("tabBar"));
    QQuickItem *docs = QuickTree::buttonByText(content(), QStringLiteral("Documentation"));
    // QTRY, because the new widths arrive only when the window polishes.
    QTRY_COMPARE(bar->width(), 1400.0);
    QCOMPARE(docs->width(), 200.0);
    QCOMPARE(docs->x(), 1400.0);
}

QList<QUrl> tst_EndToEnd::urlsOpenedBy(const std::function<void()> &clicks)
{
    // Addresses with the scheme of DOCUMENTATION_URL go to the recorder instead of a browser. The
    // handler is removed before returning because the recorder is local and dies on return.
    const QString scheme = QUrl(QStringLiteral(DOCUMENTATION_URL)).scheme();
    UrlRecorder browser;
    QDesktopServices::setUrlHandler(scheme, &browser, "open");
    clicks();
    QDesktopServices::unsetUrlHandler(scheme);
    return browser.opened;
}

void tst_EndToEnd::documentationButton()
{
    const QList<QUrl> opened = urlsOpenedBy(
            [this] { QuickTree::click(QuickTree::buttonByText(content(), QStringLiteral("Documentation"))); });
    QCOMPARE(opened, QList<QUrl> { QUrl(QStringLiteral(DOCUMENTATION_URL)) });
}

void tst_EndToEnd::pluginEntries()
{
    // What the plugin loader calls, by name, for each plugin it takes: first the page, then the tab.
    QQuickItem *bar = QuickTree::byObjectName(content(), QStringLiteral("tabBar"));
    QQuickItem *pages = QuickTree::byObjectName(content(), QStringLiteral("tabPages"));
    QVERIFY(bar && pages);

    // Created in the test's engine and owned by the pages item. The qrc URL names the component as
    // a plugin's tab entry, and the plain QObject is passed along as its controller.
    auto *page = new QQmlComponent(m_engine.get(), pages);
    page->setData("import QtQuick 2.10\nRectangle { objectName: \"pluginPage\"; property QtObject controller }",
                  QUrl(QStringLiteral("qrc:/plugins/Probe/TabEntry.qml")));
    QObject controller;
    QVERIFY(QMetaObject::invokeMethod(pages, "addEntry", Q_ARG(QVariant, QVariant::fromValue(page)),
                                      Q_ARG(QVariant, QVariant::fromValue(&controller))));
    QVERIFY(QMetaObject::invokeMethod(bar, "addEntry", Q_ARG(QVariant, QStringLiteral("Pläg-in"))));

    // Three built-in tabs plus the new one; the new tab has the same 150 width.
    QCOMPARE(bar->property("count").toInt(), 4);
    QQuickItem *tab = QuickTree::buttonByText(bar, QString::fromUtf8("Pläg-in"));
    QVERIFY(tab);
    QCOMPARE(tab->width(), 150.0);
    QQuickItem *pluginPage = QuickTree::byObjectName(pages, QStringLiteral("pluginPage"));
    QVERIFY(pluginPage);
    QCOMPARE(pluginPage->property("controller").value<QObject *>(), &controller);
    // The plugin page comes after the three built-in pages and stays hidden until its tab is
    // selected.
    QCOMPARE(pages->childItems().indexOf(pluginPage), 3);
    QVERIFY(!pluginPage->isVisible());

    // Waits for a frame so the new tab has its x before positions are compared and it is clicked.
    QVERIFY(QuickTree::waitForFrame(m_window));
    QQuickItem *third = QuickTree::buttonByText(bar, QStringLiteral("UDP Video"));
    QVERIFY(tab->x() > third->x() + third->width());
    QuickTree::click(tab);
    // Clicking the fourth tab selects the fourth page.
    QTRY_COMPARE(pages->property("currentIndex").toInt(), 3);
    QVERIFY(pluginPage->isVisible());
}

// Nine tabs of 150 do not fit into the 1140 of the bar.
void tst_EndToEnd::manyTabsLeaveTheDocumentationButtonFree()
{
    // Six added tabs give 3 + 6 = 9, and the bar stays 1140 wide instead of growing.
    QQuickItem *bar = QuickTree::byObjectName(content(), QStringLiteral("tabBar"));
    QVERIFY(bar);
    for (int i = 1; i <= 6; ++i)
        QVERIFY(QMetaObject::invokeMethod(bar, "addEntry", Q_ARG(QVariant, QStringLiteral("Plugin %1").arg(i))));
    QCOMPARE(bar->property("count").toInt(), 9);
    QVERIFY(QuickTree::waitForFrame(m_window));
    QCOMPARE(bar->width(), 1140.0);

    // Unclipped, the tab that straddles the bar's edge lay over the button's left part.
    QQuickItem *docs = QuickTree::buttonByText(content(), QStringLiteral("Documentation"));
    // One press near the button's left edge and one at its middle. Both must open the address, and
    // currentIndex must stay 0, so no tab took either press.
    const QList<QUrl> opened = urlsOpenedBy([&] {
        for (const qreal x : { 5.0, docs->width() / 2 }) {
            const QPointF point = docs->mapToScene(QPointF(x, docs->height() / 2));
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
        }
    });
    const QUrl address(QStringLiteral(DOCUMENTATION_URL));
    QCOMPARE(opened, (QList<QUrl> { address, address }));
    QCOMPARE(bar->property("currentIndex").toInt(), 0);

    // The last tab lies beyond the bar's edge until the tabs are flicked to the left.
    QQuickItem *last = QuickTree::buttonByText(bar, QStringLiteral("Plugin 6"));
    QVERIFY(last);
    // The x of the last tab's centre in the bar's own coordinates; a value past the bar's width
    // means that centre cannot be seen.
    const auto lastCentreInBar = [&] { return bar->mapFromItem(last, QPointF(last->width() / 2, 0)).x(); };
    QVERIFY(lastCentreInBar() > bar->width());
    // Drags left from 100 inside the bar's right edge in 20 steps of 20, releasing 400 to the
    // left. The steps let the tab list see a drag rather than a jump.
    const QPoint from = bar->mapToScene(QPointF(bar->width() - 100, bar->height() / 2)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(m_window, from - QPoint(20 * step, 0));
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, from - QPoint(400, 0));
    // The bar's contentItem is the list that scrolls; its `moving` turns false once the flick has
    // settled.
    QQuickItem *tabs = bar->property("contentItem").value<QQuickItem *>();
    QVERIFY(tabs);
    QTRY_VERIFY(!tabs->property("moving").toBool());
    QVERIFY2(lastCentreInBar() < bar->width(), qPrintable(QString::number(lastCentreInBar())));
    // A frame after the flick, so that click() presses where the tab is now drawn.
    QVERIFY(QuickTree::waitForFrame(m_window));
    QuickTree::click(last);
    // Index 8 is the ninth tab, the last one added.
    QTRY_COMPARE(bar->property("currentIndex").toInt(), 8);
}

void tst_EndToEnd::connectAnnounceAndAnswer()
{
    // A listening host on loopback; its port reaches the program as text through the connection
    // box.
    TestHost host;
    QVERIFY(host.isListening());

    QQuickItem *connect = QuickTree::buttonByText(content(), QStringLiteral("Connect to server"));
    QVERIFY(connect);
    QVERIFY(connect->isEnabled());
    // The connection box is the button's nearest ancestor that holds the address and the port.
    QQuickItem *box = connect->parentItem();
    // Climbs from the button to the first ancestor that has both an `ip` and a `port` property.
    while (box && !(box->property("ip").isValid() && box->property("port").isValid()))
        box = box->parentItem();
    QVERIFY(box);
    QCOMPARE(box->property("ip").toString(), QStringLiteral("127.0.0.1"));
    box->setProperty("port", host.portText());

    QuickTree::click(connect);
    // The first bytes the program writes after connecting. The comparison is exact, so it also
    // fails if more bytes had come by then.
    const QByteArray announcement =
        R"({"header":{"messageId":102,"messageName":"CHOOSE_API_VERSION","messageType":"SETUP"},"payload":{"value":2}})";
    QVERIFY(host.waitForBytes(announcement.size()));
    QCOMPARE(host.received(), announcement);
    // The connect button turns disabled once the connection is up.
    QTRY_VERIFY(!connect->isEnabled());

    const QByteArray request =
        R"({"header":{"messageId":7,"messageName":"MOVE_OBJECT_REQ","messageType":"CONTROL"},"payload":{}})";
    // Emptied so that the response is compared on its own.
    host.clearReceived();
    // The request ends with a line feed. The expected answer keeps its messageId 7, swaps REQ for
    // RESP and carries the status fields.
    host.write(request + '\n');
    const QByteArray response =
        R"({"header":{"messageId":7,"messageName":"MOVE_OBJECT_RESP","messageType":"CONTROL"},"payload":{"error":"","errorCode":0,"status":true}})";
    QVERIFY(host.waitForBytes(response.size()));
    QCOMPARE(host.received(), response);

    // The log holds the request, newest line on top and each line ended by a
    // line feed, and draws it.
    QQuickItem *log = QuickTree::byObjectName(content(), QStringLiteral("messagesBox"));
    QVERIFY(log);
    const auto logText = [log] {
        QVariant text;
        // wholeText is called by name and returns a QVariant holding the log's text.
        QMetaObject::invokeMethod(log, "wholeText", Q_RETURN_ARG(QVariant, text));
        return text.toString();
    };
    // The time in brackets, the host's address and port, then the request itself, escaped so its
    // braces and quotes match literally; `^` asks for it at the top of the log.
    const QString pattern = QStringLiteral(R"(^\[\d\d:\d\d:\d\d\]\[127\.0\.0\.1:%1\]: %2)")
                                .arg(host.port())
                                .arg(QRegularExpression::escape(QString::fromUtf8(request)));
    // Anchored at both ends with the feed, so the log holds only this one line.
    const QRegularExpression line(pattern + QStringLiteral("\\n$"));
    QVERIFY2(line.match(logText()).hasMatch(), qPrintable(logText()));
    // Without the feed: used to look for the visible text item that draws the line.
    const QRegularExpression shownLine(pattern + QLatin1Char('$'));
    QTRY_VERIFY(QuickTree::findItem(log, [&shownLine](QQuickItem *item) {
        return item->inherits("QQuickTextEdit") && item->isVisible()
            && shownLine.match(item->property("text").toString()).hasMatch();
    }));
}

// QTEST_MAIN runs the slots in declared order; init and cleanup wrap every one of them.
QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
