/*
 * Tests SceneGraphBackend's decisions, each fed with made-up input, and then the program itself
 * under Xvfb. isSoftwareRasterizer is judged on OpenGL renderer strings and chosenByUser on
 * environments built from nothing. chooseForThisMachine gets an environment and a callback that
 * returns a renderer string; the test counts the calls and reads the global backend that it sets.
 * programUnderXvfb starts AUTOCLOSE_PROGRAM in a cleaned environment under xvfb-run and compares
 * what it prints with the expected API name.
 */
#include "scenegraphbackend.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

class tst_SceneGraphBackend : public QObject
{
    Q_OBJECT

private slots:
    void softwareRasterizer_data();
    void softwareRasterizer();
    void userChoice_data();
    void userChoice();
    void choice_data();
    void choice();
    void programUnderXvfb_data();
    void programUnderXvfb();
};

void tst_SceneGraphBackend::softwareRasterizer_data()
{
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("software");

    // Mesa's CPU renderers count as software. Hardware drivers whose strings merely mention LLVM
    // do not, so the check cannot just search for "LLVM".
    QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::newRow("softpipe") << QByteArray("softpipe") << true;
    QTest::newRow("old Mesa") << QByteArray("Software Rasterizer") << true;
    QTest::newRow("AMD, built with LLVM")
        << QByteArray("AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)") << false;
    QTest::newRow("VMware, built with LLVM") << QByteArray("SVGA3D; build: RELEASE;  LLVM;") << false;
    QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
    // An empty string, as when no OpenGL context could be made, is not software.
    QTest::newRow("no context") << QByteArray() << false;
}

void tst_SceneGraphBackend::softwareRasterizer()
{
    QFETCH(QByteArray, renderer);
    QFETCH(bool, software);

    QCOMPARE(SceneGraphBackend::isSoftwareRasterizer(renderer), software);
}

void tst_SceneGraphBackend::userChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("chosen");

    // Each row sets at most one variable. An empty name leaves the environment empty, and nothing
    // counts as chosen.
    QTest::newRow("nothing") << QString() << QString() << false;
    QTest::newRow("backend") << "QT_QUICK_BACKEND" << "software" << true;
    // The older variable name counts as a choice too.
    QTest::newRow("backend, old name") << "QMLSCENE_DEVICE" << "softwarecontext" << true;
    QTest::newRow("graphics API") << "QSG_RHI" << "1" << true;
    QTest::newRow("graphics API backend") << "QSG_RHI_BACKEND" << "opengl" << true;
    QTest::newRow("render loop") << "QSG_RENDER_LOOP" << "basic" << true;
    // A variable that is set but empty is no choice, and QSG_INFO only asks for diagnostics.
    QTest::newRow("backend set empty") << "QT_QUICK_BACKEND" << "" << false;
    QTest::newRow("diagnostics only") << "QSG_INFO" << "1" << false;
}

void tst_SceneGraphBackend::userChoice()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, chosen);

    // A default-constructed environment is empty, not this process's own, so the result does not
    // depend on how the test was started.
    QProcessEnvironment environment;
    if (!name.isEmpty())
        environment.insert(name, value);
    QCOMPARE(SceneGraphBackend::chosenByUser(environment), chosen);
}

void tst_SceneGraphBackend::choice_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<int>("rendererAsked");

    // rendererAsked is how many times the callback must run; only the row with the user's own
    // choice expects zero.
    QTest::newRow("software rasterizer") << QString() << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true << 1;
    QTest::newRow("graphics card") << QString() << QByteArray("Mesa Intel(R) UHD Graphics 620") << false << 1;
    QTest::newRow("no OpenGL") << QString() << QByteArray() << false << 1;
    // The user's choice stands, and costs no OpenGL context.
    QTest::newRow("user chose OpenGL") << "opengl" << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << false << 0;
}

void tst_SceneGraphBackend::choice()
{
    QFETCH(QString, backend);
    QFETCH(QByteArray, renderer);
    QFETCH(bool, picked);
    QFETCH(int, rendererAsked);

    QProcessEnvironment environment;
    if (!backend.isEmpty())
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), backend);
    // chooseForThisMachine sets the global backend; it is cleared first so a row never sees the
    // previous row's result.
    QQuickWindow::setSceneGraphBackend(QString());
    int asked = 0;
    // Counts each call and returns the row's renderer string.
    const bool result = SceneGraphBackend::chooseForThisMachine(environment, [&] {
        ++asked;
        return renderer;
    });
    QCOMPARE(result, picked);
    QCOMPARE(asked, rendererAsked);
    // When picked, the backend becomes "software"; otherwise it is left empty.
    QCOMPARE(QQuickWindow::sceneGraphBackend(), picked ? QStringLiteral("software") : QString());
}

// Xvfb's OpenGL is Mesa's, drawn by the CPU: the program as a tester starts it
// draws with the software backend, unless the user chose otherwise.
void tst_SceneGraphBackend::programUnderXvfb_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("api");

    QTest::newRow("nothing chosen") << QString() << QString() << QByteArray("software");
    QTest::newRow("render loop chosen") << "QSG_RENDER_LOOP" << "basic" << QByteArray("opengl");
}

void tst_SceneGraphBackend::programUnderXvfb()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QByteArray, api);

    // findExecutable searches PATH; without xvfb-run the function is skipped, not failed.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        QSKIP("xvfb-run is not installed");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removes every inherited variable that could pick a platform, backend, graphics API, render
    // loop or display, so only the row's variable decides; xvfb-run sets DISPLAY itself.
    for (const char *variable : { "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI",
                                  "QSG_RHI_BACKEND", "QSG_RENDER_LOOP", "DISPLAY", "WAYLAND_DISPLAY" })
        environment.remove(QString::fromLatin1(variable));
    if (!name.isEmpty())
        environment.insert(name, value);
    // In the sanitizer build: Mesa's shader compiler deadlocks under the slow
    // unwinder, and this run is about the backend; tst_startup checks the
    // program's leaks.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":fast_unwind_on_malloc=1:detect_leaks=0"));

    // timeout ends the whole group (xvfb-run, Xvfb and the program) should it hang.
    QProcess program;
    // The program's errors go straight to the test's stderr, while its stdout is kept for the
    // comparison.
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // timeout sends TERM after 50 s and KILL 5 s later. -a takes a free display number, and -s
    // gives Xvfb a 1600x1000 24-bit screen, larger than the 1340x850 window.
    program.start(QStringLiteral("timeout"),
                  { QStringLiteral("-k"), QStringLiteral("5"), QStringLiteral("50"), xvfbRun, QStringLiteral("-a"),
                    QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24"), QStringLiteral(AUTOCLOSE_PROGRAM) });
    // The 60 s wait is longer than timeout's 55 s at most, so a hang ends in timeout's kill rather
    // than here.
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // trimmed drops the line break that follows the printed name.
    QCOMPARE(program.readAllStandardOutput().trimmed(), api);
}

// Runs the slots in their declared order.
QTEST_MAIN(tst_SceneGraphBackend)
#include "tst_scenegraphbackend.moc"
