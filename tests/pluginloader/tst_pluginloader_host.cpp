/*
 * Runs a real MessageGenerator against a local TestHost, with plugins loaded from the folder
 * beside this test, and checks traffic in both directions. For every test, init builds the host,
 * the generator and the plugin host fresh, loads the plugins, connects, waits for the API
 * announcement and clears it, so each test starts from an empty receive buffer. cleanup destroys
 * these objects in reverse order. Tests drive the controllers through properties and invoked
 * methods. A final single "|" proves that nothing else was sent before it.
 */
#include "messagegenerator.h"
#include "pluginhost.h"
#include "pluginloader.h"
#include "testhost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

QStringList received(QObject *controller)
{
    // The fixture controllers collect each line they are handed in a "received" string-list
    // property.
    return controller->property("received").toStringList();
}

} // namespace

// A message generator connected to a real host, with the plugins beside this test.
class tst_PluginLoaderHost : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sentMessageReachesHostAsLatin1_data();
    void sentMessageReachesHostAsLatin1();
    void everyLineReachesEveryController();
    void replyGoesOutBeforeControlResponse();
    void ignoredMessagesReachNoController();

private:
    QObject *controller(const QString &pluginName) const;
    void expectBeforeEndMark(const QByteArray &bytes);

    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<MessageGenerator> m_msgGen;
    std::unique_ptr<PluginHost> m_pluginHost;
};

void tst_PluginLoaderHost::init()
{
    m_host = std::make_unique<TestHost>();
    m_msgGen = std::make_unique<MessageGenerator>();
    m_pluginHost = std::make_unique<PluginHost>();
    QVERIFY(m_pluginHost->isValid());
    PluginLoader loader;
    loader.addPlugins(m_pluginHost->tabBar(), m_pluginHost->stackLayout(), m_msgGen.get());
    // The three built-in tabs plus the plugins "good" and "zero" give five.
    QCOMPARE(m_pluginHost->tabTitles().size(), 5);
    QVERIFY(controller(QStringLiteral("good")));
    QVERIFY(controller(QStringLiteral("zero")));

    m_msgGen->connectToHost(QStringLiteral("127.0.0.1"), m_host->portText());
    // Both ends must see the connection before anything is written or read.
    QTRY_VERIFY(m_msgGen->connected() && m_host->socket());
    // The announcement of the API version comes first on every connection.
    QTRY_VERIFY(QJsonDocument::fromJson(m_host->received()).isObject());
    QVERIFY(m_host->received().contains("CHOOSE_API_VERSION"));
    // Cleared so that later comparisons of received() see only this test's bytes.
    m_host->clearReceived();
}

void tst_PluginLoaderHost::cleanup()
{
    // The plugin host goes first, then the generator its controllers were given, and then the TCP
    // host.
    m_pluginHost.reset();
    m_msgGen.reset();
    m_host.reset();
}

QObject *tst_PluginLoaderHost::controller(const QString &pluginName) const
{
    const int index = m_pluginHost->pageNames().indexOf(pluginName);
    // An unknown name gives null, so the checks in init fail cleanly instead of dereferencing a
    // bad index.
    return index < 0 ? nullptr : m_pluginHost->controllerAt(index);
}

void tst_PluginLoaderHost::sentMessageReachesHostAsLatin1_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << QStringLiteral("PING") << QByteArray("PING");
    // Each character below 256 must go out as its single Latin-1 byte, for example ü as 0xfc and ÿ
    // as 0xff, never as a multi-byte UTF-8 sequence.
    QTest::newRow("latin-1 letters") << QStringLiteral(u"Grüße ÿ") << QByteArray("Gr\xfc\xdf" "e \xff");
    QTest::newRow("json with a newline")
        << QStringLiteral("{\"a\":\"\u00e9\"}\n") << QByteArray("{\"a\":\"\xe9\"}\n");
}

void tst_PluginLoaderHost::sentMessageReachesHostAsLatin1()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, bytes);

    QVERIFY(QMetaObject::invokeMethod(controller(QStringLiteral("good")), "send", Q_ARG(QString, message)));
    expectBeforeEndMark(bytes);
}

void tst_PluginLoaderHost::everyLineReachesEveryController()
{
    const QStringList lines = {QStringLiteral("not json {"),
                               QStringLiteral(R"({"header":{"messageId":5,"messageName":"X","messageType":"MONITORING"},"payload":{}})"),
                               QString(), QStringLiteral("  spaced  ")};
    // A last line marks the end: a line handed on twice or out of place shows before it.
    m_host->write(lines.join(QLatin1Char('\n')).toUtf8() + "\nend\n");
    // Controllers get each line without its newline, with the empty line and the surrounding
    // spaces kept as they are.
    const QStringList expected = lines + QStringList{QStringLiteral("end")};

    QObject *good = controller(QStringLiteral("good"));
    QObject *zero = controller(QStringLiteral("zero"));
    // Once "end" reaches good, both controllers must hold the whole sequence in order, with
    // nothing doubled.
    QTRY_VERIFY(received(good).contains(QStringLiteral("end")));
    QCOMPARE(received(good), expected);
    QCOMPARE(received(zero), expected);
}

void tst_PluginLoaderHost::replyGoesOutBeforeControlResponse()
{
    const QByteArray reply = "plugin reply";
    // The good controller answers a handled line with the text of its reply property.
    controller(QStringLiteral("good"))->setProperty("reply", QString::fromLatin1(reply));
    m_host->write(R"({"header":{"messageId":7,"messageName":"MOVE_OBJECT_REQ","messageType":"CONTROL"},"payload":{}})"
                  "\n");

    // Waits until the bytes after the reply form a complete JSON object, so the response has fully
    // arrived before it is parsed.
    QTRY_VERIFY(m_host->received().size() > reply.size()
                && QJsonDocument::fromJson(m_host->received().mid(reply.size())).isObject());
    // The plugin's reply must come first, with the control response following it.
    QCOMPARE(m_host->received().left(reply.size()), reply);
    const QJsonObject header =
        QJsonDocument::fromJson(m_host->received().mid(reply.size())).object().value(QLatin1String("header")).toObject();
    QCOMPARE(header.value(QLatin1String("messageName")).toString(), QStringLiteral("MOVE_OBJECT_RESP"));
    // The response echoes the request's messageId 7 and names MOVE_OBJECT_RESP in answer to
    // MOVE_OBJECT_REQ.
    QCOMPARE(header.value(QLatin1String("messageId")).toInt(), 7);
}

void tst_PluginLoaderHost::ignoredMessagesReachNoController()
{
    QObject *good = controller(QStringLiteral("good"));
    QObject *zero = controller(QStringLiteral("zero"));
    // The test waits on msgReceived to know when the ignored line has been read, even though no
    // controller gets that line.
    QSignalSpy logged(m_msgGen.get(), &MessageGenerator::msgReceived);

    // Each line has a reply of its own, so that an answer to the ignored one shows.
    good->setProperty("reply", QStringLiteral("reply to the ignored line"));
    m_msgGen->setIgnoreMessage(true);
    m_host->write("while ignored\n");
    QVERIFY(logged.wait());
    QCOMPARE(received(good), QStringList());
    QCOMPARE(received(zero), QStringList());

    good->setProperty("reply", QStringLiteral("reply to the handled line"));
    m_msgGen->setIgnoreMessage(false);
    m_host->write("handled again\n");
    QTRY_COMPARE(received(good), QStringList{QStringLiteral("handled again")});
    QCOMPARE(received(zero), QStringList{QStringLiteral("handled again")});

    // Only the reply to the handled line may have gone out, with no answer to the ignored line
    // ahead of it.
    expectBeforeEndMark("reply to the handled line");
}

// Whatever was sent by mistake up to now is on its way before the end mark.
void tst_PluginLoaderHost::expectBeforeEndMark(const QByteArray &bytes)
{
    // "|" is the end mark: the buffer must then equal exactly the expected bytes followed by "|",
    // so anything sent earlier that should not have been fails the comparison.
    m_msgGen->sendMessage(QStringLiteral("|"));
    QTRY_VERIFY(m_host->received().endsWith('|'));
    QCOMPARE(m_host->received(), bytes + '|');
}

QTEST_MAIN(tst_PluginLoaderHost)
#include "tst_pluginloader_host.moc"
