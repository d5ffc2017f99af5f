#include "udpvideocontroller.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace {

// A port that nothing on loopback holds at the moment.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}

// The line in which gst-launch-1.0 -v shows the caps that the parser's source pad settled on.
QString parsedStreamCaps(const QString &output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("GstH264Parse")) && line.contains(QLatin1String(".GstPad:src: caps = ")))
            return line;
    }
    return {};
}

} // namespace

// The stream as a tester receives it: the receiving pipeline that the README gives,
// run by gst-launch-1.0, decodes the first picture with avdec_h264 and shows the
// profile that the stream was negotiated with, which many hardware decoders refuse.
class tst_StreamDecoding : public QObject
{
    Q_OBJECT

private slots:
    void receivingPipelineDecodesTheStream();
};

void tst_StreamDecoding::receivingPipelineDecodesTheStream()
{
    const QString gstLaunch = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    QVERIFY2(!gstLaunch.isEmpty(), "gst-launch-1.0 is missing (Debian's gstreamer1.0-tools)");
    const quint16 port = freeUdpPort();
    QVERIFY(port != 0);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString frame = folder.filePath(QStringLiteral("frame.png"));

    QProcess receiver;
    receiver.setProcessChannelMode(QProcess::MergedChannels);
    QString output;
    connect(&receiver, &QProcess::readyRead, this,
            [&] { output += QString::fromLocal8Bit(receiver.readAll()); });
    QSignalSpy finished(&receiver, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    // pngenc snapshot=true ends the pipeline after the first decoded picture.
    receiver.start(gstLaunch, {
        QStringLiteral("-v"),
        QStringLiteral("udpsrc"), QStringLiteral("address=127.0.0.1"), QStringLiteral("port=%1").arg(port),
        QStringLiteral("caps=application/x-rtp,media=video,encoding-name=H264,payload=96,clock-rate=90000"),
        QStringLiteral("!"), QStringLiteral("rtph264depay"),
        QStringLiteral("!"), QStringLiteral("h264parse"),
        QStringLiteral("!"), QStringLiteral("avdec_h264"),
        QStringLiteral("!"), QStringLiteral("videoconvert"),
        QStringLiteral("!"), QStringLiteral("pngenc"), QStringLiteral("snapshot=true"),
        QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + frame,
    });
    QVERIFY(receiver.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(output.contains(QLatin1String("Setting pipeline to PLAYING")) || !finished.isEmpty(),
                              qPrintable(output), 30000);
    QVERIFY2(finished.isEmpty(), qPrintable(output));

    UdpVideoController controller;
    QVERIFY(controller.hasGstreamer());
    controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("127.0.0.1"), QString::number(port));
    QVERIFY(controller.isRunning());

    QVERIFY2(finished.wait(60000) || !finished.isEmpty(), qPrintable(output));
    controller.stop();
    output += QString::fromLocal8Bit(receiver.readAll());
    QCOMPARE(receiver.exitStatus(), QProcess::NormalExit);
    QVERIFY2(receiver.exitCode() == 0, qPrintable(output));

    const QImage picture(frame);
    QCOMPARE(picture.size(), QSize(1280, 720));

    const QString caps = parsedStreamCaps(output);
    QVERIFY2(!caps.isEmpty(), qPrintable(output));
    for (const char *field : { "profile=(string)high-4:4:4", "chroma-format=(string)4:4:4",
                               "bit-depth-luma=(uint)10", "bit-depth-chroma=(uint)10",
                               "width=(int)1280", "height=(int)720" })
        QVERIFY2(caps.contains(QLatin1String(field)), qPrintable(field + QStringLiteral(" not in ") + caps));
}

QTEST_MAIN(tst_StreamDecoding)
#include "tst_streamdecoding.moc"
