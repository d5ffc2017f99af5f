#include "dllloader.h"
#include "gstreamerruntime.h"
#include "rtpreceiver.h"
#include "standarderrorcapture.h"
#include "udpvideocontroller.h"

#include <QtTest>

// Built with a file table whose libgstreamer-1.0-0 does not exist, as on a machine
// where the core library is missing while the rest of the run time is there.
class tst_GstreamerMissing : public QObject
{
    Q_OBJECT

private slots:
    void controllerWorksWithoutGstreamer();
};

void tst_GstreamerMissing::controllerWorksWithoutGstreamer()
{
    StandardErrorCapture errors;
    UdpVideoController controller;
    QCOMPARE(errors.lines(),
             QStringList{QStringLiteral(
                 "Failed to load libgstreamer-1.0.so.unavailable, application may not work as expected")});
    QVERIFY(!controller.hasGstreamer());
    QVERIFY(!gstInitFn.isResolved() && !gstParseLaunchFn.isResolved() && !gstElementSetStateFn.isResolved()
            && !gstObjectUnrefFn.isResolved());
    QCOMPARE(loadedLibraries()->size(), 24);
    QVERIFY(!loadedLibraries()->contains(QStringLiteral("libgstreamer-1.0-0")));

    RtpReceiver receiver;
    controller.startPipeline(QStringLiteral("videotestsrc"), QStringLiteral("127.0.0.1"), receiver.port());
    QVERIFY(receiver.staysSilentFor(300));
    controller.stop();
}

QTEST_GUILESS_MAIN(tst_GstreamerMissing)
#include "tst_gstreamermissing.moc"
